#!/usr/bin/env bash
# cpack builds the Debian package from the install rules; its contents list and control
# fields are those of the kestrivo package, and what it holds works once unpacked.
# Usage: check-deb.sh <build dir> <project version> <scratch dir>
set -euo pipefail
build=$1 version=$2 scratch=$3
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$scratch/kestrivo_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch")"

# Contents: exactly the tool and its gzip'ed manual page, owned by root, with the modes
# Debian expects.
contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3)
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/kestrivo
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/kestrivo.1.gz"
[ "$contents" = "$expected" ] || fail "contents:"$'\n'"$contents"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrivo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
# dpkg wants "Name <address>"; the name is the project's, not a person's.
[[ "$(field Maintainer)" =~ ^KESTRIVO\ [^\<\>]*\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] ||
  fail "Maintainer: $(field Maintainer)"
# A C++ program needs the C and the C++ runtime, with the versions dpkg-shlibdeps found.
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends: is dpkg-shlibdeps (Debian package dpkg-dev) installed?"
for library in libc6 libstdc++6; do
  [[ ", $depends" == *", $library (>= "[0-9]* ]] || fail "Depends lacks $library: $depends"
done
description=$(field Description)
[[ "$description" == *gem* ]] || fail "Description: $description"
[ "$(printf '%s\n' "$description" | wc -l)" -gt 1 ] || fail "no extended Description"

# Unpacked, the manual page is valid gzip of the page and the tool runs.
dpkg-deb -x "$deb" "$scratch/root"
gzip -dc "$scratch/root/usr/share/man/man1/kestrivo.1.gz" | grep -q '^\.TH KESTRIVO 1 ' ||
  fail "packaged manual page is not the gzip'ed page"
first=$("$scratch/root/usr/bin/kestrivo" </dev/null | head -n 1 | tr -d '\r')
[ "$first" = "Usage:  KESTRIVO n" ] || fail "packaged kestrivo printed: $first"
echo "package OK: $(basename "$deb"), Depends: $depends"
