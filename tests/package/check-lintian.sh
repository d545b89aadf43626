#!/usr/bin/env bash
# Debian's own package checker passes the package at its default level: no error and no
# warning. Overrides, if any, are part of the package and each carries its reason.
# Usage: check-lintian.sh <build dir> <scratch dir>
set -euo pipefail
build=$1 scratch=$2
command -v lintian >/dev/null || { echo "lintian not installed: skipped"; exit 77; }
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch"

within 90 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/kestrivo_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package: $(ls "$scratch")"

# lintian prints one line per tag, "E: package: tag ..." or "W: ..."; its note about
# running as root goes to standard error and is no tag.
report=$(within 180 lintian --default-display-level --fail-on error,warning "${debs[0]}" 2>"$scratch/lintian.err") ||
  fail "lintian failed on $(basename "${debs[0]}"):"$'\n'"$report"$'\n'"$(cat "$scratch/lintian.err")"
tags=$(grep -E '^[EW]: ' <<<"$report" || true)
[ -z "$tags" ] || fail "lintian:"$'\n'"$tags"
echo "lintian OK: $(basename "${debs[0]}")${report:+ (below the default level: $report)}"
