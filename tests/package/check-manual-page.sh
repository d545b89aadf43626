#!/usr/bin/env bash
# The manual page renders without a single warning, with groff and with man.
# Usage: check-manual-page.sh <kestrivo.1>
set -euo pipefail
page=$1
command -v groff >/dev/null || { echo "groff not installed: skipped"; exit 77; }
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(within 60 groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
if command -v man >/dev/null; then
  warnings=$(within 60 env MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man -l failed: $warnings"
  [ -z "$warnings" ] || fail "man -l warnings: $warnings"
fi
echo "manual page OK"
