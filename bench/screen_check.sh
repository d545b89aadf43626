#!/usr/bin/env bash
# Screen mode in a real terminal: a 100000-gem run in an 80x25 tmux pane, traced for its
# write calls, at a frozen time of day. Prints the writes per 4 KiB written and checks that
# the screen shows the same last 23 lines as a redirected run at the same time, with the
# two bottom rows blank and the cursor at the start of row 24.
#
# Usage: bench/screen_check.sh [path/to/kestrivo]   (default: build/bench/kestrivo)
# Environment: COUNT (default 100000). Exit status 1 when the screen does not match.
set -euo pipefail

binary=$(realpath "${1:-build/bench/kestrivo}")
count=${COUNT:-100000}
frozen_time='2026-12-22 12:34:56.78001'
export TZ=UTC

"$(dirname "$0")/../tools/install-test-deps" bench

work=$(mktemp -d /dev/shm/kestrivo-screen.XXXXXX)
socket="kestrivo-screen-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The redirected run that the screen is compared with.
faketime -f "$frozen_time" "$binary" "$count" >"$work/redirected"
tail -n 23 "$work/redirected" | tr -d '\r' >"$work/expected"

# No status line, so that the pane is the whole 80x25 window. The pane's shell waits
# after the run, so the screen stays as the tool left it until it has been captured.
printf 'set -g status off\n' >"$work/tmux.conf"
printf '#!/bin/sh\nstrace -f -e trace=write -e signal=none -o %q faketime -f %q %q %q\n: >%q\nexec sleep 600\n' \
  "$work/trace" "$frozen_time" "$binary" "$count" "$work/done" >"$work/run.sh"
chmod +x "$work/run.sh"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 "$work/run.sh"
for _ in $(seq 600); do
  [[ -e $work/done ]] && break
  sleep 0.1
done
[[ -e $work/done ]] || { echo "the run did not finish within a minute" >&2; exit 1; }
sleep 0.3  # let tmux take in the last bytes before the capture

tmux -L "$socket" capture-pane -p >"$work/screen"
size=$(tmux -L "$socket" display -p '#{pane_width}x#{pane_height}')
cursor=$(tmux -L "$socket" display -p '#{cursor_x} #{cursor_y}')

awk '/^([0-9]+ +)?write\(1,/ { calls++; bytes += $NF }
  END { printf "Screen mode, %s gems: %d writes for %d bytes: %.3f writes per 4 KiB (%.0f bytes per write)\n",
        n, calls, bytes, calls / (bytes / 4096), bytes / calls }' n="$count" "$work/trace"

status=0
# capture-pane drops trailing blank lines and trailing blanks; pad to 25 rows to compare.
awk '{ print } END { for (i = NR; i < 25; i++) print "" }' "$work/screen" >"$work/rows"
if head -n 23 "$work/rows" | cmp -s - "$work/expected"; then
  echo "Rows 1-23 hold the last 23 lines of the redirected run: yes"
else
  echo "Rows 1-23 hold the last 23 lines of the redirected run: NO"
  diff <(head -n 23 "$work/rows") "$work/expected" | head -n 20
  status=1
fi
if [[ -z $(tail -n 2 "$work/rows" | tr -d ' \n') ]]; then
  echo "Rows 24 and 25 are blank: yes"
else
  echo "Rows 24 and 25 are blank: NO"
  status=1
fi
# tmux counts from 0: column 1 of row 24 is "0 23".
echo "Pane $size, cursor (x y from 0): $cursor"
[[ $size == 80x25 && $cursor == "0 23" ]] || status=1
exit $status
