#!/usr/bin/env bash
# The manual page lists exactly the options that --help tells, which come from the tool's
# one table of options: every long and short name, no more, no fewer.
# Usage: check-manual-options.sh <kestrivo.1> <kestrivo>
set -euo pipefail
page=$1
tool=$2
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The option names on the lines that a help text or an OPTIONS entry opens with.
names() { grep -oE '(^|[ ,])--?[a-zA-Z]*' | tr -d ' ,' | sort -u; }

help=$(within 30 "$tool" --help) || fail "kestrivo --help failed"
told=$(grep -E '^  -' <<<"$help" | names)

# In the page: the line after each .TP of the OPTIONS section, groff's escapes taken out.
listed=$(awk '/^\.SH /{in_options = ($2 == "OPTIONS")} in_options && after_tp {print; after_tp = 0}
              in_options && /^\.TP/ {after_tp = 1}' "$page" |
         sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/^\.[A-Z]* //' -e 's/"//g' | names)

[[ -n $told ]] || fail "--help tells no option"
if [[ $told != "$listed" ]]; then
  diff <(echo "$told") <(echo "$listed") >&2 || true
  fail "the manual page's options (right) differ from --help's (left)"
fi
echo "manual page lists the options of --help: $(echo $told)"
