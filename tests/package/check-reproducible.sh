#!/usr/bin/env bash
# Two release builds of one commit give the same bytes: the tool built from the source
# archive (left by check-source-archive.sh) and the tool built later from a clone of the
# checkout, in another folder, under another time zone, locale and umask, and with a clock
# 400 days ahead, give the same kestrivo and the same .deb; making the source archive
# twice gives the same archive.
# Usage: check-reproducible.sh <source dir> <scratch dir> <the archive check's scratch dir>
set -euo pipefail
source=$(realpath "$1") scratch=$2 first=$3
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v git >/dev/null && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ] ||
  { echo "not a git checkout: skipped"; exit 77; }
firstBuild=$(echo "$first"/archive/kestrivo-*/build/release)
[ -x "$firstBuild/kestrivo" ] || fail "no build from the source archive in $first"
# The commit that the archive was made of, not whatever the checkout holds by now.
commit=$(cat "$first/commit")
rm -rf "$scratch" && mkdir -p "$scratch"

# The same commit, in a deeper folder of another name; with libfaketime, the clock of the
# second build and its packing is 400 days ahead too.
clone=$scratch/second/a/longer/folder/kestrivo
within 60 git clone --quiet --no-checkout "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"
later=()
compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null &&
  later=("$source/tools/frozen-clock" +400d)
((${#later[@]} == 0 || $("${later[@]}" date +%s) - $(date +%s) > 399 * 86400)) ||
  fail "the clock did not move ahead under ${later[*]}"
(cd "$clone" && umask 077 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 &&
  within 600 "${later[@]}" cmake --workflow --preset release) </dev/null >"$scratch/build.log" 2>&1 ||
  { tail -n 30 "$scratch/build.log" >&2; fail "the release build of the clone failed"; }
# cpack writes the members of the .deb's outer archive with the packer's umask, so both
# packings use the usual one; the modes inside the package do not depend on it.
secondBuild=$clone/build/release
(cd "$secondBuild" && umask 022 && within 90 env -u SOURCE_DATE_EPOCH "${later[@]}" cpack -G DEB) \
  >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed in the clone"; }

same() {  # <what> <first file> <second file>
  local a b
  a=$(sha256sum <"$2" | cut -d' ' -f1) b=$(sha256sum <"$3" | cut -d' ' -f1)
  [ "$a" = "$b" ] || fail "$1 differs: $a from the archive, $b from the clone"
  echo "$1: $a"
}
same kestrivo "$firstBuild/kestrivo" "$secondBuild/kestrivo"
debs=("$firstBuild"/kestrivo_*.deb)
same "$(basename "${debs[0]}")" "${debs[0]}" "$secondBuild/$(basename "${debs[0]}")"
# Stamped with the commit's time, not the time of either build.
expected=$(TZ=UTC LC_ALL=C date -d "@$(git -C "$source" log -1 --format=%ct "$commit")" '+%b %e %H:%M %Y' | tr -s ' ')
[ "$(TZ=UTC LC_ALL=C ar tv "${debs[0]}" | awk 'NR == 1 { print $4, $5, $6, $7 }')" = "$expected" ] ||
  fail "package stamped $(TZ=UTC LC_ALL=C ar tv "${debs[0]}" | head -n 1), not with the commit's time $expected"
archiveOne=$(within 60 "$clone/tools/source-archive" HEAD "$scratch/one")
archiveTwo=$(within 60 "$source/tools/source-archive" "$commit" "$scratch/two")
same "$(basename "$archiveOne")" "$archiveOne" "$archiveTwo"
echo "the same bytes${later:+, the second build 400 days later by its clock}"
