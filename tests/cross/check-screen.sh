#!/usr/bin/env bash
# Screen mode of a cross-built tool in a real terminal: the tool runs through its emulator
# in an 80 by 25 tmux pane, the native tool in another, at the same seed, and the two
# screens must hold the same text with the cursor in the same cell. Under Wine this is the
# Windows console with virtual-terminal processing, drawn by Wine on the pane.
#
# Usage: check-screen.sh NATIVE-TOOL WORK-DIR EMULATOR... CROSS-TOOL
set -euo pipefail
native=$1
work=$2
shift 2
mkdir -p "$work"
socket="kestrivo-screen-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT

quote() { printf '%q ' "$@"; }

# $1: name; the rest: the command. Prints the screen, then the cursor's column and row.
screen_of() {
  local name=$1
  shift
  local done="$work/$name.done"
  rm -f "$done"
  tmux -L "$socket" new-session -d -s "$name" -x 80 -y 25 \
    "$(quote "$@") </dev/null; touch $(quote "$done"); sleep 600"
  for _ in $(seq 600); do [[ -e $done ]] && break; sleep 0.1; done
  [[ -e $done ]] || { echo "$name did not end" >&2; return 1; }
  # Whatever draws the pane may still be at work: wait until two looks agree.
  local last="" now=""
  for _ in $(seq 50); do
    sleep 0.2
    now=$(tmux -L "$socket" capture-pane -p -t "$name"; tmux -L "$socket" display -p -t "$name" '#{cursor_x} #{cursor_y}')
    [[ $now == "$last" ]] && break
    last=$now
  done
  tmux -L "$socket" kill-session -t "$name"
  printf '%s\n' "$now"
}

failures=0
for count in 3 30; do
  expected=$(screen_of "native-$count" "$native" --seed 12:34:56.78 "$count")
  actual=$(screen_of "cross-$count" "$@" --seed 12:34:56.78 "$count")
  if [[ $expected == "$actual" ]]; then
    echo "same screen for $count gems, cursor at $(tail -1 <<<"$expected")"
  else
    echo "the screens of $count gems differ:"
    diff <(echo "$expected") <(echo "$actual") || true
    failures=$((failures + 1))
  fi
done
exit $((failures != 0))
