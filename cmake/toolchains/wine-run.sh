#!/bin/sh
# Test runner for the Windows build: runs "$2..." under Wine with the prefix
# and HOME kept in the throw-away directory "$1", Wine's messages silenced.
# The prefix is set up on first use (serialised, since CTest starts tests in
# parallel); called with the directory alone it only sets it up.
set -eu
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
shift
WINEPREFIX="$dir/prefix"
HOME="$dir/home"
WINEDEBUG=-all
# Without these a new prefix tries to install Mono and Gecko.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX HOME WINEDEBUG WINEDLLOVERRIDES
wine=/usr/lib/wine/wine64

if [ ! -e "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$HOME"
  flock "$dir/setup.lock" sh -c '
    [ -e "$WINEPREFIX/system.reg" ] && exit 0
    '"$wine"' wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
    [ -e "$WINEPREFIX/system.reg" ] || { echo "wine-run: could not set up $WINEPREFIX" >&2; exit 1; }'
fi
[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
