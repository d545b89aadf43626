#!/usr/bin/env bash
# The usage text and the error reports that the manual page and the README quote are the
# ones the tool prints.
# Usage: check-documented-output.sh <kestrivo.1> <README.md> <kestrivo binary>
set -euo pipefail
page=$1 readme=$2 tool=$3
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
same() {  # <where> <documented> <printed>
  [ "$2" = "$3" ] || fail "$1 differs; documented:"$'\n'"$2"$'\n'"printed:"$'\n'"$3"
}
printed() { within 30 "$tool" "$@" </dev/null | tr -d '\r'; }

# The page as plain text lines: roff escapes for the minus and the apostrophe undone.
pageText=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" "$page")

# Man page: the example block of the "Usage text" section.
documented=$(awk '/^\.SS Usage text/ { inSection = 1 }
                  inSection && /^\.EX/ { inBlock = 1; next }
                  inBlock && /^\.EE/ { exit }
                  inBlock { print }' <<<"$pageText")
usage=$(printed)
same "usage text in the manual page" "$documented" "$usage"

# README: the fenced block that starts with the usage line, without the list's indent.
documented=$(awk '/^ *Usage:  KESTRIVO n$/ { inBlock = 1; indent = index($0, "U") - 1 }
                  inBlock && /^ *```$/ { exit }
                  inBlock { print substr($0, indent + 1) }' "$readme")
same "usage text in the README" "$documented" "$usage"

# Both error reports, each quoted whole in both documents.
for count in 1E39 5.5%; do
  report=$(printed "$count" | sed -n 2p)
  grep -qxF "$report" <<<"$pageText" || fail "manual page lacks: $report"
  grep -qF "\`$report\`" "$readme" || fail "README lacks: $report"
done
echo "documented output OK"
