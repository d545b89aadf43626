#!/usr/bin/env bash
# Screen mode of a cross-built tool in a real terminal: the tool runs through its emulator
# in an 80 by 25 tmux pane, the native tool in another, at the same seed, and the two
# screens must hold the same text with the cursor in the same cell; after an error report
# both wait for one key, which does not show. Under Wine this is the Windows console with
# virtual-terminal processing and its input read as key events, drawn by Wine on the pane.
#
# Usage: check-screen.sh NATIVE-TOOL WORK-DIR EMULATOR... CROSS-TOOL
set -euo pipefail
native=$1
work=$2
shift 2
mkdir -p "$work"
work=$(realpath "$work")
. "$(dirname "$0")/../package/deadline.sh"
# A tmux server of this run's own, its socket in the work folder (tmux leaves the socket
# behind when its server ends); a socket's path has room for some 100 bytes, and below a
# deeper work folder the socket goes to tmux's own folder instead. Each tmux command has a
# deadline; the tools in the panes are waited for by the loops below, each within a minute.
if ((${#work} <= 90)); then
  socket=$work/tmux
  tm() { within 30 tmux -S "$socket" "$@"; }
else
  socket=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/kestrivo-screen-$$
  tm() { within 30 tmux -L "kestrivo-screen-$$" "$@"; }
fi
trap 'tm kill-server 2>/dev/null || true; rm -f "$socket"' EXIT

quote() { printf '%q ' "$@"; }

# $1: name; $2: a key to press at the key prompt, or "" for none; the rest: the command.
# Prints the screen, then the cursor's column and row.
screen_of() {
  local name=$1 key=$2
  shift 2
  local done="$work/$name.done"
  rm -f "$done"
  tm new-session -d -s "$name" -x 80 -y 25 \
    "$(quote "$@"); touch $(quote "$done"); sleep 600"
  if [[ -n $key ]]; then
    for _ in $(seq 600); do
      tm capture-pane -p -t "$name" | grep -q 'Hit any key' && break
      sleep 0.1
    done
    # Past the prompt's pause, the tool still waits; then one key ends it.
    sleep 1
    [[ ! -e $done ]] || { echo "$name did not wait for a key" >&2; return 1; }
    tm send-keys -t "$name" "$key"
  fi
  for _ in $(seq 600); do [[ -e $done ]] && break; sleep 0.1; done
  [[ -e $done ]] || { echo "$name did not end within a minute: $*" >&2; return 1; }
  # Whatever draws the pane may still be at work: wait until two looks agree.
  local last="" now=""
  for _ in $(seq 50); do
    sleep 0.2
    now=$(tm capture-pane -p -t "$name"; tm display -p -t "$name" '#{cursor_x} #{cursor_y}')
    [[ $now == "$last" ]] && break
    last=$now
  done
  tm kill-session -t "$name"
  printf '%s\n' "$now"
}

failures=0
# $1: what the case is; $2: the key for the prompt, or ""; the rest: the tool's arguments.
compare() {
  local what=$1 key=$2
  shift 2
  local expected actual
  expected=$(screen_of "native-${what// /-}" "$key" "$native" "$@")
  actual=$(screen_of "cross-${what// /-}" "$key" "${cross[@]}" "$@")
  if [[ $expected == "$actual" ]]; then
    echo "same screen for $what, cursor at $(tail -1 <<<"$expected")"
  else
    echo "the screens for $what differ:"
    diff <(echo "$expected") <(echo "$actual") || true
    failures=$((failures + 1))
  fi
}
cross=("$@")
compare "3 gems" "" --seed 12:34:56.78 3
compare "30 gems" "" --seed 12:34:56.78 30
# The error report's key prompt: standard input is the terminal, the key is not echoed.
compare "the key prompt" x 1E39
exit $((failures != 0))
