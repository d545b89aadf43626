#!/usr/bin/env bash
# cpack builds the Debian package from the install rules; its contents list and control
# fields are those of the kestrivo package, and what it holds works once unpacked.
# Usage: check-deb.sh <build dir> <project version> <scratch dir> [linked-in|shared]
# (linked-in: the build links the C++ runtime and the maths functions it takes into the
# tool, which then may load the C library alone.)
set -euo pipefail
build=$1 version=$2 scratch=$3 runtime=${4:-shared}
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not installed: skipped"; exit 77; }
. "$(dirname "$0")/deadline.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch"

# Packed under a strict umask, which must not reach the modes in the package.
(umask 077 && within 90 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$scratch/kestrivo_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch")"

# Contents: exactly the tool, its gzip'ed manual page, the gzip'ed changelog and the
# copyright file, owned by root, with the modes Debian expects.
contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3)
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/kestrivo
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/kestrivo/
-rw-r--r-- root/root ./usr/share/doc/kestrivo/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kestrivo/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/kestrivo.1.gz"
[ "$contents" = "$expected" ] || fail "contents:"$'\n'"$contents"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrivo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
# dpkg wants "Name <address>"; the name is the project's, not a person's.
[[ "$(field Maintainer)" =~ ^KESTRIVO\ [^\<\>]*\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] ||
  fail "Maintainer: $(field Maintainer)"
# Depends names, with the versions dpkg-shlibdeps found, the package of each shared
# library the tool is linked against, and nothing else: the C runtime always, the C++
# runtime only when it is not linked in statically.
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends: is dpkg-shlibdeps (Debian package dpkg-dev) installed?"
dpkg-deb -x "$deb" "$scratch/root"
needed=$(readelf -d "$scratch/root/usr/bin/kestrivo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
# With the C++ runtime linked in, and the two functions of the maths library it uses, a
# short run loads the C library and nothing else.
if [ "$runtime" = linked-in ]; then
  for library in $needed; do
    case $library in
      libc.so.* | ld-linux*) ;;
      *) fail "the tool loads $library besides the C library" ;;
    esac
  done
fi
# The Debian package that holds a shared library, found through the dynamic linker's cache
# (the entry in this architecture's library folder) and dpkg's file lists; with a merged
# /usr, dpkg may know the library under either of two paths.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
packageOf() {
  local path candidate
  path=$(ldconfig -p | awk -v name="$1" -v dir="/$multiarch/" \
    '$1 == name && index($NF, dir) { print $NF; exit }')
  [ -n "$path" ] || fail "the tool needs $1, which the dynamic linker does not know"
  for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return
  done
  fail "no installed package holds $path"
}
expectedPackages=$(for library in $needed; do packageOf "$library"; done | sort -u)
dependedOn=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/ .*//' | sort -u)
[ "$dependedOn" = "$expectedPackages" ] ||
  fail "Depends: $depends; the tool needs: $(tr '\n' ' ' <<<"$needed")"
[[ ", $depends" == *", libc6 (>= "[0-9]* ]] || fail "Depends lacks libc6's version: $depends"
description=$(field Description)
[[ "$description" == *gem* ]] || fail "Description: $description"
[ "$(printf '%s\n' "$description" | wc -l)" -gt 1 ] || fail "no extended Description"

# Unpacked, the manual page is valid gzip of the page and the tool runs.
gzip -dc "$scratch/root/usr/share/man/man1/kestrivo.1.gz" | grep -q '^\.TH KESTRIVO 1 ' ||
  fail "packaged manual page is not the gzip'ed page"
first=$(within 30 "$scratch/root/usr/bin/kestrivo" </dev/null | head -n 1 | tr -d '\r')
[ "$first" = "Usage:  KESTRIVO n" ] || fail "packaged kestrivo printed: $first"
# The changelog's latest entry is this version; the copyright file is machine-readable.
changelog=$(gzip -dc "$scratch/root/usr/share/doc/kestrivo/changelog.gz")
[[ "$(head -n 1 <<<"$changelog")" == "kestrivo ($version) "* ]] ||
  fail "changelog starts: $(head -n 1 <<<"$changelog")"
copyright=$scratch/root/usr/share/doc/kestrivo/copyright
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright file is not in the machine-readable format"
echo "package OK: $(basename "$deb"), Depends: $depends"
