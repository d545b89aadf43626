#!/usr/bin/env bash
# The example runs in the README and the manual page are what the tool prints when it is
# run the way they say, at the frozen time of day they give.
# Usage: check-documented-example.sh <kestrivo.1> <README.md> <kestrivo binary>
set -euo pipefail
page=$1 readme=$2 tool=$3
command -v faketime >/dev/null || { echo "faketime not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# <where> <text holding the faketime command> <documented output>
check() {
  local pattern="faketime -f '([0-9: .-]+)' [^ ]*kestrivo ([0-9]+)"
  [[ $2 =~ $pattern ]] || fail "$1: no faketime command"
  local printed
  printed=$(TZ=UTC "$(dirname "$0")/../../tools/frozen-clock" "${BASH_REMATCH[1]}" "$tool" "${BASH_REMATCH[2]}" | tr -d '\r')
  [ "$printed" = "$3" ] ||
    fail "$1 example differs; documented:"$'\n'"$3"$'\n'"printed:"$'\n'"$printed"
}

# README: the block under "$ kestrivo 10", and the command given to reproduce it.
documented=$(awk '/^\$ kestrivo [0-9]+$/ { inBlock = 1; next }
                  inBlock && /^```$/ { exit }
                  inBlock { print }' "$readme")
[ -n "$documented" ] || fail "README: no example block"
check README "$(grep -m1 '^TZ=UTC faketime' "$readme")" "$documented"

# Manual page: the example block of OUTPUT, and the command of REPRODUCING A RUN.
pageText=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" "$page")
documented=$(awk '/^\.SH OUTPUT/ { inSection = 1 }
                  inSection && /^\.EX/ { inBlock = 1; next }
                  inBlock && /^\.EE/ { exit }
                  inBlock { print }' <<<"$pageText")
check "manual page" "$(grep -m1 '^TZ=UTC faketime' <<<"$pageText")" "$documented"
# README: every block that starts with a run with options, "$ kestrivo --...", holds what
# that run writes, standard error included.
runs=0
while IFS= read -r command; do
  block=$(awk -v first="$command" '$0 == first { inBlock = 1; next }
                                   inBlock && /^```$/ { exit }
                                   inBlock { print }' "$readme")
  read -r -a words <<<"${command#\$ kestrivo }"
  printed=$("$tool" "${words[@]}" 2>&1 </dev/null | tr -d '\r') || true
  [ "$printed" = "$block" ] ||
    fail "README example '$command' differs; documented:"$'\n'"$block"$'\n'"printed:"$'\n'"$printed"
  runs=$((runs + 1))
done < <(grep -E '^\$ kestrivo --' "$readme")
[ "$runs" -gt 0 ] || fail "README: no example with options"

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
printed = json.loads(subprocess.run(run, capture_output=True, check=True).stdout)
sys.exit(0 if printed == documented else "manual page JSON example differs: %r" % printed)
' "$tool" "$documented" || fail "manual page JSON example"
fi
echo "documented examples OK"
