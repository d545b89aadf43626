#!/usr/bin/env bash
# The example runs in the README and the manual page are what the tool prints when it is
# run the way they say: with the time of day given by --seed, and with the clock frozen by
# faketime at that time. A sanitized build (KESTRIVO_SANITIZED=1, set by ctest) is held to
# the --seed commands alone: its runtime and a preloaded libfaketime can deadlock.
# Usage: check-documented-example.sh <kestrivo.1> <README.md> <kestrivo binary>
set -euo pipefail
page=$1 readme=$2 tool=$3
here=$(dirname "$0")
. "$here/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Why the faketime commands cannot run here, if they cannot.
unfrozen=""
if [ "${KESTRIVO_SANITIZED:-0}" = 1 ]; then
  unfrozen="a sanitized build does not run under libfaketime"
elif ! compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null; then
  unfrozen="libfaketime (Debian package faketime) is not installed"
fi

# <where> <the documented output> <the document's text>: each command of the text that
# repeats the example, "kestrivo --seed TIME N" or "TZ=UTC faketime -f 'DATE TIME'
# kestrivo N" (the tool's path before its name, a pipe after it, as may be), prints it.
checkExample() {
  local where=$1 documented=$2 line printed seeds=0 clocks=0
  local seedCommand="^[^ \$]*kestrivo --seed ([0-9:.]+) ([0-9]+)( |$)"
  local clockCommand="^TZ=UTC faketime -f '([0-9: .-]+)' [^ ]*kestrivo ([0-9]+)( |$)"
  while IFS= read -r line; do
    if [[ $line =~ $seedCommand ]]; then
      printed=$(within 30 "$tool" --seed "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" </dev/null | tr -d '\r')
      seeds=$((seeds + 1))
    elif [[ $line =~ $clockCommand ]]; then
      clocks=$((clocks + 1))
      [ -z "$unfrozen" ] || continue
      printed=$(within 30 env TZ=UTC "$here/../../tools/frozen-clock" "${BASH_REMATCH[1]}" \
        "$tool" "${BASH_REMATCH[2]}" </dev/null | tr -d '\r')
    else
      continue
    fi
    [ "$printed" = "$documented" ] ||
      fail "$where: '$line' differs; documented:"$'\n'"$documented"$'\n'"printed:"$'\n'"$printed"
    echo "$where: $line"
  done <<<"$3"
  [ "$seeds" -gt 0 ] || fail "$where: no --seed command repeats the example"
  [ "$clocks" -gt 0 ] || fail "$where: no faketime command repeats the example"
}

# README: the block under "$ kestrivo 10", repeated by the commands beside it and in
# "Reproducing a run".
documented=$(awk '/^\$ kestrivo [0-9]+$/ { inBlock = 1; next }
                  inBlock && /^```$/ { exit }
                  inBlock { print }' "$readme")
[ -n "$documented" ] || fail "README: no example block"
checkExample README "$documented" "$(cat "$readme")"

# Manual page: the example block of OUTPUT, repeated by the commands of REPRODUCING A RUN.
pageText=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" "$page")
documented=$(awk '/^\.SH OUTPUT/ { inSection = 1 }
                  inSection && /^\.EX/ { inBlock = 1; next }
                  inBlock && /^\.EE/ { exit }
                  inBlock { print }' <<<"$pageText")
[ -n "$documented" ] || fail "manual page: no example block in OUTPUT"
checkExample "manual page" "$documented" "$pageText"

# README: every block that starts with a run with options, "$ kestrivo --...", holds what
# that run writes, standard error included.
runs=0
while IFS= read -r command; do
  block=$(awk -v first="$command" '$0 == first { inBlock = 1; next }
                                   inBlock && /^```$/ { exit }
                                   inBlock { print }' "$readme")
  read -r -a words <<<"${command#\$ kestrivo }"
  printed=$(within 30 "$tool" "${words[@]}" 2>&1 </dev/null | tr -d '\r') || true
  [ "$printed" = "$block" ] ||
    fail "README example '$command' differs; documented:"$'\n'"$block"$'\n'"printed:"$'\n'"$printed"
  runs=$((runs + 1))
done < <(grep -E '^\$ kestrivo --' "$readme")
[ "$runs" -gt 0 ] || fail "README: no example with options"

# Manual page: the second example block of SUMMARY is what the command in its first one,
# "kestrivo --seed TIME --summary N | tr -d '\r'", prints.
summary=$(awk '/^\.SH / { inSection = ($2 == "SUMMARY") }
               inSection && /^\.EX/ { block++; inBlock = 1; next }
               inBlock && /^\.EE/ { if (block == 2) exit; inBlock = 0; next }
               inBlock { print block "|" $0 }' <<<"$pageText")
command=$(sed -n 's/^1|//p' <<<"$summary")
documented=$(sed -n 's/^2|//p' <<<"$summary")
summaryCommand="^kestrivo (--seed [0-9:.]+ --summary [0-9]+) \| tr -d '\\\\e?r'$"
[[ $command =~ $summaryCommand ]] || fail "manual page: no summary command in SUMMARY: $command"
read -r -a words <<<"${BASH_REMATCH[1]}"
printed=$(within 30 "$tool" "${words[@]}" </dev/null | tr -d '\r')
[ "$printed" = "$documented" ] ||
  fail "manual page: '$command' differs; documented:"$'\n'"$documented"$'\n'"printed:"$'\n'"$printed"
echo "manual page: $command"

# Manual page: the JSON block, laid out for the page, is the document of the run it names
# (its own seed time and count), read by a JSON parser.
if command -v python3 >/dev/null; then
  documented=$(awk '/^\.SS JSON/ { inSection = 1 }
                    inSection && /^\.EX/ { inBlock = 1; next }
                    inBlock && /^\.EE/ { exit }
                    inBlock { print }' <<<"$pageText")
  python3 -c '
import json, subprocess, sys
documented = json.loads(sys.argv[2])
run = [sys.argv[1], "--seed", documented["seed"]["time"], "--json", str(documented["count"])]
printed = json.loads(subprocess.run(run, capture_output=True, check=True, timeout=30).stdout)
sys.exit(0 if printed == documented else "manual page JSON example differs: %r" % printed)
' "$tool" "$documented" || fail "manual page JSON example"
fi
if [ -n "$unfrozen" ]; then
  echo "the faketime commands not run: $unfrozen"
  # Without libfaketime, half of what this checks went unchecked: a skip, not a pass.
  [ "${KESTRIVO_SANITIZED:-0}" = 1 ] || exit 77
fi
echo "documented examples OK"
