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
  printed=$(TZ=UTC faketime -f "${BASH_REMATCH[1]}" "$tool" "${BASH_REMATCH[2]}" | tr -d '\r')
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
echo "documented examples OK"
