#!/usr/bin/env bash
# After the tests under Wine: ends the Wine server of the build tree's prefix and waits
# until it has gone, so that no server outlives the test run (a Wine program that hung and
# was killed leaves it waiting for clients). Then removes the server's folder, which
# Debian's Wine makes in the temporary folder ($TMPDIR, or /tmp) and names in
# PREFIX/wineserver: it makes it again when the prefix is next used.
# Usage: stop-wine-server.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
. "$(dirname "$0")/../package/deadline.sh"
[[ -d $prefix ]] || { echo "no Wine prefix at $prefix: no server to stop"; exit 0; }
# The server that goes with the loader, found as cmake/toolchains/run-under-wine finds it.
loader=$(command -v wine64 || true)
[[ -n $loader ]] || loader=/usr/lib/wine/wine64
server=$(dirname "$loader")/wineserver64
[[ -x $server ]] || server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$prefix WINEDEBUG=-all

# -k fails with 1 when no server of the prefix is running.
status=0
within 30 "$server" -k || status=$?
((status <= 1)) || exit "$status"
within 30 "$server" -w
folder=""
[[ ! -f $prefix/wineserver ]] || folder=$(<"$prefix/wineserver")
temporary=${TMPDIR:-/tmp}
if [[ $folder =~ ^wine-[A-Za-z0-9]+$ && -d $temporary/$folder ]]; then
  rm -rf -- "${temporary:?}/$folder"
  echo "the Wine server of $prefix is down; $temporary/$folder removed"
else
  echo "the Wine server of $prefix is down"
fi
