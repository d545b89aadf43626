#!/usr/bin/env bash
# Checks that a changed build writes exactly the bytes of a reference build: both binaries
# run the same counts at the same frozen times of day, standard output redirected, and the
# digests of their reports must agree. Meant for optimisation work, next to the tests: the
# longest run (16777215 gems, about 410 MB) passes through every form of the numeric field
# and the variation's rare chains.
#
# Usage: bench/compare_outputs.sh reference/kestrivo changed/kestrivo
set -euo pipefail

reference=$(realpath "$1")
changed=$(realpath "$2")
export TZ=UTC

# Times of day with different seeds; the hundredths matter, so a few digits follow them
# (faketime may hold a time a nanosecond short).
times=('2026-12-22 00:00:00.00001' '2026-12-22 12:34:56.78001' '2026-12-22 23:59:59.99001'
  '2026-12-22 07:18:08.91001')
counts=(1 3 22 23 25 1000 100000 5.7 '&HFFFF' '1E39' '5.5%' '' 16777215)

# The clock held by preloading libfaketime: the faketime wrapper fails now and then where
# killed wrappers have left their semaphores behind.
frozen_clock=$(dirname "$(realpath "$0")")/../tools/frozen-clock

digest() {  # $1: binary, $2: time, $3: count
  "$frozen_clock" "$2" "$1" "$3" </dev/null | sha256sum | cut -c1-16
}

failures=0
for time in "${times[@]}"; do
  for count in "${counts[@]}"; do
    # The longest run once per binary is enough to pass through all of its forms.
    [[ $count == 16777215 && $time != "${times[1]}" ]] && continue
    expected=$(digest "$reference" "$time" "$count")
    actual=$(digest "$changed" "$time" "$count")
    verdict=same
    [[ $expected == "$actual" ]] || { verdict=DIFFERENT; failures=$((failures + 1)); }
    printf '%-26s %-10s %s %s %s\n' "$time" "'$count'" "$expected" "$actual" "$verdict"
  done
done
((failures == 0)) && echo "All reports are byte-identical." || echo "$failures reports differ."
exit $((failures != 0))
