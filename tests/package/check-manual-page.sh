#!/usr/bin/env bash
# The manual page renders without a single warning, and the usage text it quotes is the
# one the tool prints.
# Usage: check-manual-page.sh <kestrivo.1> <kestrivo binary>
set -euo pipefail
page=$1 tool=$2
command -v groff >/dev/null || { echo "groff not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed"
  [ -z "$warnings" ] || fail "man -l warnings: $warnings"
fi

# The page's usage text: the example block of its "Usage text" section, unescaped.
documented=$(awk '/^\.SS Usage text/ { inSection = 1 }
                  inSection && /^\.EX/ { inBlock = 1; next }
                  inBlock && /^\.EE/ { exit }
                  inBlock { print }' "$page" | sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g")
printed=$("$tool" </dev/null | tr -d '\r')
[ "$documented" = "$printed" ] ||
  fail "usage text differs; page:"$'\n'"$documented"$'\n'"tool:"$'\n'"$printed"
echo "manual page OK"
