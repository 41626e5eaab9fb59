#!/bin/sh
# Starts (up) or stops (down) the server of the keyboard suite's own Wine prefix.
# Started here with no output, Wine's helper processes cannot hold a test's output
# pipe open. Usage: wine_prefix.sh up|down <scripts/wine> <prefix>
set -u
action=$1 wine=$2
export WINEPREFIX=$3
case $action in
  up)
    TESSIK_WINE_SUITE=keyboard "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || exit 1
    timeout 10 wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    TESSIK_WINE_SUITE=keyboard "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 up|down <wine> <prefix>" >&2
    exit 2
    ;;
esac
