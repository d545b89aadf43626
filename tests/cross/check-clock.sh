#!/usr/bin/env bash
# The cross-built tool reads the local time of day, with the hundredths cut: the seed time
# of a JSON run lies between the clock readings taken just before and just after it. The
# time zone is one with a quarter-hour offset, so that a clock read in UTC, or an offset
# applied in whole hours, shows.
#
# Usage: check-clock.sh EMULATOR... CROSS-TOOL
set -euo pipefail
export TZ=Pacific/Chatham
. "$(dirname "$0")/../package/deadline.sh"

# The local time of day in hundredths of a second, cut.
now() {
  local h m s n
  IFS=: read -r h m s n < <(date +%H:%M:%S:%N)
  echo $((((10#$h * 60 + 10#$m) * 60 + 10#$s) * 100 + 10#${n:0:2}))
}

for attempt in 1 2 3; do
  before=$(now)
  report=$(within 60 "$@" --json 0 </dev/null)
  after=$(now)
  # Around midnight the readings wrap; try again.
  ((before <= after)) || continue
  time=$(sed -E 's/.*"time": "([0-9]+):([0-9]+):([0-9]+)\.([0-9]+)".*/\1 \2 \3 \4/' <<<"$report")
  read -r h m s hh <<<"$time"
  seed=$((((10#$h * 60 + 10#$m) * 60 + 10#$s) * 100 + 10#$hh))
  if ((before <= seed && seed <= after)); then
    echo "seed time $h:$m:$s.$hh lies between the readings $before and $after (hundredths of the day)"
    exit 0
  fi
  echo "seed time $h:$m:$s.$hh is not between the readings $before and $after: $report" >&2
  exit 1
done
echo "the clock kept wrapping at midnight" >&2
exit 1
