#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts the tool in bin/, its manual page in
# share/man/man1/ and its changelog and copyright file in share/doc/kestrivo/, and the
# installed tool runs.
# Usage: check-install.sh <build dir> <scratch dir>
set -euo pipefail
build=$1 prefix=$2/prefix
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$2" && mkdir -p "$2"

within 90 cmake --install "$build" --prefix "$prefix" >"$2/install.log" ||
  { cat "$2/install.log" >&2; fail "cmake --install failed"; }
[ -x "$prefix/bin/kestrivo" ] || fail "bin/kestrivo missing or not executable"
[ -f "$prefix/share/man/man1/kestrivo.1" ] || fail "share/man/man1/kestrivo.1 missing"
head -n 5 "$prefix/share/man/man1/kestrivo.1" | grep -q '^\.TH KESTRIVO 1 ' ||
  fail "installed manual page has no .TH line for KESTRIVO(1)"

# Exactly these files: nothing of the tests or the build tree leaks into an install.
files=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/kestrivo ./share/doc/kestrivo/changelog ./share/doc/kestrivo/copyright"
[ "$files" = "$expected ./share/man/man1/kestrivo.1 " ] || fail "installed files: $files"

# The installed binary is the tool: without a count it answers with its usage text.
first=$(within 30 "$prefix/bin/kestrivo" </dev/null | head -n 1 | tr -d '\r')
[ "$first" = "Usage:  KESTRIVO n" ] || fail "installed kestrivo printed: $first"
echo "install tree OK"
