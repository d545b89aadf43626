#!/usr/bin/env bash
# Whole-process figures of the tool, all taken in one run on one machine:
#   - wall time of the longest report (16777215 gems) into a file on tmpfs, against `cat`
#     copying a file of the same size to tmpfs, in interleaved rounds, on every processor
#     of the process, on two (taskset -c 0,1) and on one (taskset -c 0): medians, their
#     ratios, and the median of the ratios within each round;
#   - the same once more with the time of day frozen, so that `cat` copies exactly the
#     bytes the tool writes (the freezing library's own cost is then part of the figure);
#   - a short run (10 gems, output to /dev/null) against /bin/true;
#   - peak resident memory of a 10-gem and of the longest run (GNU time's maximum RSS);
#   - the write system calls of the longest run in Stream mode (strace): how many, and
#     the smallest of them but the last.
# Several builds (gcc and clang, say) are timed side by side in the same rounds.
#
# Usage: bench/measure.sh [path/to/kestrivo ...]   (default: build/bench/kestrivo)
# Environment: PAIRS (default 7) timed rounds per comparison; COUNT (default 16777215);
# STARTS (default 200) runs of each command per round of the short-run comparison.
set -euo pipefail

binaries=()
for binary in "${@:-build/bench/kestrivo}"; do binaries+=("$(realpath "$binary")"); done
pairs=${PAIRS:-7}
count=${COUNT:-16777215}
starts=${STARTS:-200}
frozen_time='2026-12-22 12:34:56.78001'

# The median of the numbers given, one per argument.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The smallest of the numbers given, one per argument.
fastest() {
  printf '%s\n' "$@" | sort -g | head -n 1
}

# Column $3 (1-based) of the row of command $2 (1-based) in a hyperfine CSV export; the
# command itself may hold commas (taskset -c 0,1), so the file is read as CSV.
column_of() {
  python3 -c 'import csv, sys
rows = list(csv.reader(open(sys.argv[1])))
print(rows[int(sys.argv[2])][int(sys.argv[3]) - 1])' "$@"
}

# Runs the commands in $pairs rounds, one hyperfine call a round with the options given
# before "--", the order rotating from round to round. Afterwards round_times[c] holds
# command c's figures, one a round: column $1 (1-based) of hyperfine's CSV export.
interleaved_rounds() {
  local column=$1 options=() csv="$work/round.csv"
  shift
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  local commands=("$@") n=$#
  round_times=()
  for ((i = 0; i < pairs; i++)); do
    local order=() rows=()
    for ((k = 0; k < n; k++)); do
      local c=$(((k + i) % n))
      order+=("${commands[$c]}")
      rows[c]=$((k + 1))
    done
    hyperfine -N --style none "${options[@]}" --export-csv "$csv" "${order[@]}" >/dev/null
    for ((c = 0; c < n; c++)); do
      round_times[c]+="$(column_of "$csv" "${rows[$c]}" "$column") "
    done
  done
}

# Times each build against `cat reference` in rounds of one run each, the order rotating
# from round to round, and prints the medians and each build's ratio to cat.
# $1: label; $2: where the output goes (a file path, or "null"); $3: the reference file;
# $4: a prefix of every command ("" or "taskset -c 0", say); $5: a prefix of the tool's
# commands only (the frozen clock); the rest: the tool's arguments.
compare_with_cat() {
  local label=$1 output=$2 reference=$3 prefix=$4 tool_prefix=$5
  shift 5
  local commands=("$prefix${prefix:+ }cat $reference") command
  for binary in "${binaries[@]}"; do
    printf -v command '%q ' "$binary" "$@"
    commands+=("$prefix${prefix:+ }$tool_prefix${tool_prefix:+ }$command")
  done
  local prepare=()
  [[ $output != null ]] && prepare=(--prepare "rm -f $output")
  interleaved_rounds 2 --runs 1 "${prepare[@]}" --output "$output" -- "${commands[@]}"
  local n=${#commands[@]} times=("${round_times[@]}")
  printf '%s (%d rounds)\n' "$label" "$pairs"
  local cat_median cat_fastest
  cat_median=$(median ${times[0]})
  cat_fastest=$(fastest ${times[0]})
  for ((c = 0; c < n; c++)); do
    local name=cat this quickest
    ((c > 0)) && name=${binaries[$((c - 1))]}
    this=$(median ${times[$c]})
    quickest=$(fastest ${times[$c]})
    printf '  %s runs (s):' "$name"; printf ' %.3f' ${times[$c]}; echo
    # On a shared machine the fastest round shows the run with its processors to itself,
    # and the ratio within each round follows the machine's state, which drifts over tens
    # of seconds, less than the medians of each command apart do.
    local paired
    paired=$(median $(paste -d/ <(printf '%s\n' ${times[$c]}) <(printf '%s\n' ${times[0]}) |
      awk -F/ '{ printf "%.6f\n", $1 / $2 }'))
    awk -v t="$this" -v c="$cat_median" -v q="$quickest" -v f="$cat_fastest" -v p="$paired" \
      'BEGIN { printf "    median %.3f s, ratio to cat %.2f; fastest %.3f s, ratio %.2f;" \
                      " median of the rounds%s ratios %.2f\n", t, t / c, q, q / f, "\047", p }'
  done
}

# The short run against /bin/true: rounds of $starts runs of each, the order alternating,
# the median of the rounds' medians.
compare_with_true() {
  local commands=(/bin/true)
  for binary in "${binaries[@]}"; do commands+=("$binary 10"); done
  interleaved_rounds 4 --warmup 20 --runs "$starts" --output null -- "${commands[@]}"
  local n=${#commands[@]} times=("${round_times[@]}")
  printf 'A short run, 10 gems to /dev/null, against /bin/true (%d rounds of %d runs)\n' \
    "$pairs" "$starts"
  local true_median
  true_median=$(median ${times[0]})
  for ((c = 0; c < n; c++)); do
    local this
    this=$(median ${times[$c]})
    awk -v t="$this" -v r="$true_median" -v name="${commands[$c]}" 'BEGIN {
      printf "  %s: median %.3f ms, ratio to /bin/true %.2f\n", name, t * 1000, t / r }'
  done
}

# Maximum resident set in KiB of a run, the median of seven, standard output to $1; the
# rest is the command. How much of the C library's pages the kernel maps varies by up to
# 200 KiB from run to run.
peak_rss() {
  local output=$1 runs=()
  shift
  for _ in 1 2 3 4 5 6 7; do
    /usr/bin/time -f %M -o "$work/rss" "$@" >"$output"
    runs+=("$(cat "$work/rss")")
  done
  median "${runs[@]}"
}

# The write calls on standard output of `binary $2` into a tmpfs file, from every thread.
stream_writes() {
  strace -f -e trace=write -e signal=none -o "$work/trace" "$1" "$2" >"$work/out"
  awk '/^([0-9]+ +)?write\(1,/ { size[++calls] = $NF; bytes += $NF }
    END {
      smallest = calls > 1 ? size[1] : 0
      for (i = 2; i < calls; i++) if (size[i] < smallest) smallest = size[i]
      printf "  %d writes for %d bytes; the smallest but the last: %d bytes\n",
             calls, bytes, smallest }' "$work/trace"
}

# A fresh machine lacks the measuring tools; the project's installer adds what is missing.
"$(dirname "$0")/../tools/install-test-deps" bench
work=$(mktemp -d /dev/shm/kestrivo-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
  "kernel $(uname -r), $(hyperfine --version)"
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for binary in "${binaries[@]}"; do echo "Binary: $binary ($(stat -c %s "$binary") bytes)"; done
echo

# The reference of a run at the current time of day: the timed runs write reports of
# about this size (the time of day changes the seed, not the number of lines).
"${binaries[0]}" "$count" >"$work/reference"
echo "Report of $count gems: $(stat -c %s "$work/reference") bytes"
compare_with_cat "Standard output to a tmpfs file, every processor" "$work/out" \
  "$work/reference" "" "" "$count"
compare_with_cat "Standard output to a tmpfs file, two processors (taskset -c 0,1)" \
  "$work/out" "$work/reference" "taskset -c 0,1" "" "$count"
compare_with_cat "Standard output to a tmpfs file, one processor (taskset -c 0)" \
  "$work/out" "$work/reference" "taskset -c 0" "" "$count"

# With the time frozen the tool writes exactly the reference's bytes.
frozen=$(realpath "$(dirname "$0")/../tools/frozen-clock")
TZ=UTC "$frozen" "$frozen_time" "${binaries[0]}" "$count" >"$work/frozen-reference"
for binary in "${binaries[@]}"; do
  TZ=UTC "$frozen" "$frozen_time" "$binary" "$count" >"$work/frozen-check"
  cmp -s "$work/frozen-reference" "$work/frozen-check" ||
    { echo "$binary: a run at the same frozen time differs" >&2; exit 1; }
done
rm -f "$work/frozen-check"
export TZ=UTC
compare_with_cat "Frozen time of day (libfaketime), to a tmpfs file, byte-identical reference" \
  "$work/out" "$work/frozen-reference" "" "$frozen '$frozen_time'" "$count"
cmp -s "$work/out" "$work/frozen-reference" ||
  { echo "the last timed frozen report differs from its reference" >&2; exit 1; }
unset TZ
echo

compare_with_true
echo

for binary in "${binaries[@]}"; do
  # On every processor, and on one, where no writer thread is started.
  for prefix in "" "taskset -c 0"; do
    rss_small=$(peak_rss /dev/null $prefix "$binary" 10)
    rss_large=$(peak_rss "$work/out" $prefix "$binary" "$count")
    awk -v s="$rss_small" -v l="$rss_large" -v n="$count" -v b="$binary" -v p="$prefix" 'BEGIN {
      printf "%s%s%s: peak resident memory %d KiB for 10 gems, %d KiB for %d gems (%+.1f %%)\n",
             p, p == "" ? "" : " ", b, s, l, n, (l - s) * 100 / s }'
  done
  echo "Stream mode writes, $count gems into a tmpfs file:"
  stream_writes "$binary" "$count"
done
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
