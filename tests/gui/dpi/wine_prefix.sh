#!/bin/sh
# Starts (up) or stops (down) the server of the 144-DPI Wine prefix around the tests.
# Started here with no output, Wine's helper processes cannot hold a test's output
# pipe open, which would make ctest wait for them until the test times out.
# Usage: wine_prefix.sh up|down <scripts/wine> <prefix>
set -u
action=$1 wine=$2
export WINEPREFIX=$3
case $action in
  up)
    # Creates and tunes the prefix on first use.
    TESSIK_WINE_DPI=144 "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || exit 1
    # A server kept alive elsewhere does not end; it is then used as it is.
    timeout 10 wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    TESSIK_WINE_DPI=144 "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 up|down <wine> <prefix>" >&2
    exit 2
    ;;
esac
