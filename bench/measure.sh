#!/usr/bin/env bash
# Whole-process figures of the tool, all taken in one run on one machine:
#   - wall time of the longest report (16777215 gems) into a file on tmpfs, against `cat`
#     copying a file of the same size to tmpfs, in interleaved pairs: both medians and
#     their ratio; the same with standard output on /dev/null;
#   - the same once more with the time of day frozen, so that `cat` copies exactly the
#     bytes the tool writes (the freezing library's own cost is then part of the figure);
#   - peak resident memory of a 10-gem and of the longest run (GNU time's maximum RSS);
#   - write system calls per 32 KiB of report in Stream mode (strace).
#
# Usage: bench/measure.sh [path/to/kestrivo]   (default: build/bench/kestrivo)
# Environment: PAIRS (default 7) timed pairs per comparison; COUNT (default 16777215).
set -euo pipefail

binary=$(realpath "${1:-build/bench/kestrivo}")
pairs=${PAIRS:-7}
count=${COUNT:-16777215}
frozen_time='2026-12-22 12:34:56.78001'

# The median of the numbers given, one per argument.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Seconds of the one run of command number $2 (1-based) in a hyperfine CSV export.
seconds_of() { awk -F, -v row="$(($2 + 1))" 'NR == row { print $2 }' "$1"; }

# Times `tool` against `cat reference` in interleaved pairs, alternating which of the two
# goes first, and prints both medians and the ratio. $1: label; $2: where the output goes
# (a file path, or "null"); $3: the reference file; the rest: the tool's command line.
compare_with_cat() {
  local label=$1 output=$2 reference=$3
  shift 3
  local tool_cmd cat_cmd="cat $reference"
  printf -v tool_cmd '%q ' "$@"
  local tool_times=() cat_times=() csv="$work/pair.csv" prepare=()
  [[ $output != null ]] && prepare=(--prepare "rm -f $output")
  for ((i = 0; i < pairs; i++)); do
    local order=("$tool_cmd" "$cat_cmd") tool_row=1 cat_row=2
    if ((i % 2)); then order=("$cat_cmd" "$tool_cmd"); tool_row=2; cat_row=1; fi
    hyperfine -N --runs 1 --style none "${prepare[@]}" --output "$output" \
      --export-csv "$csv" "${order[@]}" >/dev/null
    tool_times+=("$(seconds_of "$csv" $tool_row)")
    cat_times+=("$(seconds_of "$csv" $cat_row)")
  done
  local tool_median cat_median
  tool_median=$(median "${tool_times[@]}")
  cat_median=$(median "${cat_times[@]}")
  printf '%s (%d pairs)\n' "$label" "$pairs"
  printf '  kestrivo runs (s):'; printf ' %.3f' "${tool_times[@]}"; echo
  printf '  cat runs      (s):'; printf ' %.3f' "${cat_times[@]}"; echo
  awk -v t="$tool_median" -v c="$cat_median" 'BEGIN {
    printf "  median kestrivo %.3f s, median cat %.3f s, ratio %.2f\n", t, c, t / c }'
}

# Maximum resident set in KiB of `kestrivo $1`, the median of three runs, output to $2.
peak_rss() {
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/rss" "$binary" "$1" >"$2"
    runs+=("$(cat "$work/rss")")
  done
  median "${runs[@]}"
}

# Write calls and bytes written on standard output in a run of `kestrivo $1` into a
# tmpfs file, and the calls per 32 KiB.
stream_writes() {
  strace -f -e trace=write -e signal=none -o "$work/trace" "$binary" "$1" >"$work/out"
  awk '/^([0-9]+ +)?write\(1,/ { calls++; bytes += $NF }
    END { printf "  %d writes for %d bytes: %.3f writes per 32 KiB (%.0f bytes per write)\n",
          calls, bytes, calls / (bytes / 32768), bytes / calls }' "$work/trace"
}

# A fresh machine lacks the measuring tools; the project's installer adds what is missing.
"$(dirname "$0")/../tools/install-test-deps" bench
work=$(mktemp -d /dev/shm/kestrivo-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
  "kernel $(uname -r), $(hyperfine --version)"
echo "Binary: $binary ($(stat -c %s "$binary") bytes)"
echo

# The reference of a run at the current time of day: the timed runs write reports of
# about this size (the time of day changes the seed, not the number of lines).
"$binary" "$count" >"$work/reference"
echo "Report of $count gems: $(stat -c %s "$work/reference") bytes"
compare_with_cat "Standard output to a tmpfs file" "$work/out" "$work/reference" \
  "$binary" "$count"
echo "  last timed report: $(stat -c %s "$work/out") bytes"
compare_with_cat "Standard output to /dev/null" null "$work/reference" "$binary" "$count"

# With the time frozen the tool writes exactly the reference's bytes.
TZ=UTC faketime -f "$frozen_time" "$binary" "$count" >"$work/frozen-reference"
TZ=UTC faketime -f "$frozen_time" "$binary" "$count" >"$work/frozen-check"
cmp -s "$work/frozen-reference" "$work/frozen-check" ||
  { echo "two runs at the same frozen time differ" >&2; exit 1; }
rm -f "$work/frozen-check"
export TZ=UTC
compare_with_cat "Frozen time of day (faketime), to a tmpfs file, byte-identical reference" \
  "$work/out" "$work/frozen-reference" faketime -f "$frozen_time" "$binary" "$count"
cmp -s "$work/out" "$work/frozen-reference" ||
  { echo "the timed frozen report differs from its reference" >&2; exit 1; }
unset TZ
echo

rss_small=$(peak_rss 10 /dev/null)
rss_large=$(peak_rss "$count" "$work/out")
awk -v s="$rss_small" -v l="$rss_large" -v n="$count" 'BEGIN {
  printf "Peak resident memory: %d KiB for 10 gems, %d KiB for %d gems (%+.1f %%)\n",
         s, l, n, (l - s) * 100 / s }'
echo

echo "Stream mode writes, $count gems into a tmpfs file:"
stream_writes "$count"
