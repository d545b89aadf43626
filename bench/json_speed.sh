#!/usr/bin/env bash
# The JSON document against the text report of the same seed and count, in bytes written
# per second, both taken in one run: interleaved pairs of single runs into a tmpfs file
# (or /dev/null), medians, and the ratio of the two rates. Peak memory of both, too.
#
# Usage: bench/json_speed.sh [path/to/kestrivo]   (default: build/release/kestrivo)
# Environment: PAIRS (default 7); COUNT (default 16777215); OUT (default a file in /dev/shm,
# or "null").
set -euo pipefail

binary=$(realpath "${1:-build/release/kestrivo}")
pairs=${PAIRS:-7}
count=${COUNT:-16777215}
seed=12:34:56.78
"$(dirname "$0")/../tools/install-test-deps" bench
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrivo-json.XXXXXX")
trap 'rm -rf "$work"' EXIT
shm=/dev/shm
[[ -d $shm && -w $shm ]] || shm=$work
output=${OUT:-$shm/kestrivo-json-bench.$$}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
seconds_of() { awk -F, -v row="$(($2 + 1))" 'NR == row { print $2 }' "$1"; }

text_cmd="$binary --seed $seed $count"
json_cmd="$binary --seed $seed --json $count"
text_bytes=$($text_cmd | wc -c)
json_bytes=$($json_cmd | wc -c)

text_times=() json_times=()
prepare=()
[[ $output != null ]] && prepare=(--prepare "rm -f $output")
for ((i = 0; i < pairs; i++)); do
  order=("$text_cmd" "$json_cmd") text_row=1 json_row=2
  if ((i % 2)); then order=("$json_cmd" "$text_cmd"); text_row=2; json_row=1; fi
  hyperfine -N --runs 1 --style none "${prepare[@]}" --output "$output" \
    --export-csv "$work/pair.csv" "${order[@]}" >/dev/null
  text_times+=("$(seconds_of "$work/pair.csv" $text_row)")
  json_times+=("$(seconds_of "$work/pair.csv" $json_row)")
done
[[ $output != null ]] && rm -f "$output"

text_median=$(median "${text_times[@]}")
json_median=$(median "${json_times[@]}")
printf '%d gems, seed %s, output to %s (%d pairs)\n' "$count" "$seed" "$output" "$pairs"
printf '  text runs (s):'; printf ' %.3f' "${text_times[@]}"; echo
printf '  JSON runs (s):'; printf ' %.3f' "${json_times[@]}"; echo
awk -v tb="$text_bytes" -v jb="$json_bytes" -v t="$text_median" -v j="$json_median" 'BEGIN {
  printf "  text: %d bytes, median %.3f s, %.0f MB/s\n", tb, t, tb / t / 1e6
  printf "  JSON: %d bytes, median %.3f s, %.0f MB/s\n", jb, j, jb / j / 1e6
  printf "  JSON bytes per second / text bytes per second: %.2f (at least 0.5 wanted)\n",
         (jb / j) / (tb / t) }'
if [[ -x /usr/bin/time ]]; then
  for mode in "" "--json"; do
    /usr/bin/time -f %M -o "$work/rss" "$binary" --seed "$seed" $mode "$count" >/dev/null
    printf '  peak resident memory%s: %s KiB\n' "${mode:+ ($mode)}" "$(cat "$work/rss")"
  done
fi
