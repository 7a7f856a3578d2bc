#!/bin/sh
# Test runner for the Windows build: runs "$2..." under Wine with the prefix
# and HOME kept in the throw-away directory "$1", Wine's messages silenced.
# The prefix is set up on first use (serialised, since CTest starts tests in
# parallel). Called with the directory alone it sets the prefix up and starts
# a Wine server that outlives its clients by a minute, so that tests started
# in parallel all find one running server instead of racing one that is
# shutting down; "--stop" as the only argument after it stops that server.
# A run that fails says with which exit status, since a process that Wine
# could not start or that crashed may print nothing at all; one that failed
# without writing anything is started again (see below).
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
server=/usr/lib/wine/wineserver

if [ $# -eq 1 ] && [ "$1" = --stop ]; then
  "$server" -k >/dev/null 2>&1 || true
  exit 0
fi
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$HOME"
  flock "$dir/setup.lock" sh -c '
    [ -e "$WINEPREFIX/system.reg" ] && exit 0
    '"$wine"' wineboot --init >/dev/null 2>&1 || true
    '"$server"' -w
    [ -e "$WINEPREFIX/system.reg" ] || { echo "wine-run: could not set up $WINEPREFIX" >&2; exit 1; }'
fi
if [ $# -eq 0 ]; then
  "$server" -p60 </dev/null >/dev/null 2>&1 || true
  # Boot once with no output attached: the helper processes Wine starts with
  # the first program (services and devices) live as long as the server, and
  # must not hold a test's output pipe open.
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
  exit 0
fi
# Every program run here writes to standard output before it can fail (the
# tests' framework prints its banner first), so a failure with no output at
# all is Wine failing to start the program (seen once among the 150 or so
# programs a test run starts together, a test that took 0.01 s and printed
# nothing). Such a start is tried up to three times; a program that ran and
# failed is never run again.
out="$(mktemp "$dir/output.XXXXXX")"
trap 'rm -f "$out"' EXIT
attempt=1
while :; do
  status=0
  "$wine" "$@" >"$out" || status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ "$attempt" -lt 3 ]; then
    echo "wine-run: $1 exited with status $status before writing anything (start $attempt); starting it again" >&2
    attempt=$((attempt + 1))
    continue
  fi
  break
done
cat "$out"
[ "$status" -eq 0 ] || echo "wine-run: $1 exited with status $status" >&2
exit "$status"
