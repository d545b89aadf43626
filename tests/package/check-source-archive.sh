#!/usr/bin/env bash
# The source archive of the commit that is checked out unpacks and builds with the
# README's first command, with no network and no git: the optimised tool alone, which
# needs no test library, with link-time optimisation on, and rolls its gems. Leaves the
# unpacked tree and its package in <scratch>/archive, and the commit in <scratch>/commit,
# for the reproducibility check.
# Usage: check-source-archive.sh <source dir> <scratch dir>
set -euo pipefail
source=$(realpath "$1") scratch=$2
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v git >/dev/null && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ] ||
  { echo "not a git checkout: no commit to archive, skipped"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch/archive"

# The commit is named once: the checkout may move on while the tests run.
commit=$(git -C "$source" rev-parse HEAD)
echo "$commit" >"$scratch/commit"
archive=$(within 60 "$source/tools/source-archive" "$commit" "$scratch")
tar -xzf "$archive" -C "$scratch/archive"
tree=$(echo "$scratch"/archive/kestrivo-*)
[ -f "$tree/CMakeLists.txt" ] || fail "$(basename "$archive") holds no kestrivo-<version>/CMakeLists.txt"
[ ! -e "$tree/.git" ] || fail "the archive holds a .git"

# The first command of the README's set-up, word for word.
command=$(sed -n 's/^1\. build and run: *`\(.*\)`$/\1/p' "$source/README.md")
[ -n "$command" ] || fail "README: no first set-up command"
# Where this machine lets a user namespace drop the network and mount over folders, the
# build runs without a network and with GoogleTest's headers, libraries and CMake files
# hidden: a build that needed either would fail.
hideGoogleTest='for path in /usr/include/gtest /usr/include/gmock /usr/src/googletest \
    /usr/src/gtest /usr/lib/*/cmake/GTest /usr/lib/*/libg{test,mock}* /usr/lib/*/pkgconfig/g{test,mock}*; do
  if [ -d "$path" ]; then mount -t tmpfs none "$path"; elif [ -e "$path" ]; then mount --bind /dev/null "$path"; fi
done'
isolate=()
unshare --user --map-root-user --net --mount true 2>/dev/null &&
  isolate=(unshare --user --map-root-user --net --mount)
(cd "$tree" && within 600 "${isolate[@]}" bash -c "${isolate:+$hideGoogleTest
}$command") </dev/null >"$scratch/build.log" 2>&1 ||
  { tail -n 30 "$scratch/build.log" >&2; fail "'$command' failed in the unpacked archive"; }
report=$(grep ' gp' "$scratch/build.log" | tr -d '\r')
[ "$(wc -l <<<"$report")" -eq 6 ] && [[ $(tail -n 1 <<<"$report") =~ ^\ *[0-9,]+\.[0-9]{2}\ gp$ ]] ||
  fail "the tool did not write five gem lines and a total:"$'\n'"$report"

# The tool alone: neither GoogleTest nor a test was looked for or built.
build=$tree/build/release
! grep -qi 'gtest' "$build/CMakeCache.txt" || fail "the release build looked for GoogleTest"
! grep -q 'kestrivo_tests' "$build/build.ninja" || fail "the release build builds the tests"
# Link-time optimisation is on, so the reproducibility check covers it.
grep -q -- '-flto' "$build/compile_commands.json" || fail "no link-time optimisation in the release build"

# The package of this build, stamped with the commit's time from the archive itself.
(cd "$build" && umask 022 && within 90 env -u SOURCE_DATE_EPOCH cpack -G DEB) >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed in the unpacked archive"; }
echo "source archive OK: $(basename "$archive") built${isolate:+ with no network and no GoogleTest} with: $command"
