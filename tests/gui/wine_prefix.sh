#!/bin/sh
# Starts (up) or stops (down) the server of a Wine prefix of its own around a suite:
# the one scripts/wine picks for TESSIK_WINE_DPI, TESSIK_WINE_LOCALE and
# TESSIK_WINE_SCREEN, passed in the environment. Started here with no output,
# Wine's helper processes cannot hold a test's output pipe open, which would make
# ctest wait for them until the test times out. With TESSIK_WINE_SCREEN (WxH) up
# also starts a virtual X display of that size for the prefix, and down ends it.
# Usage: wine_prefix.sh up|down <scripts/wine> <prefix>
set -u
action=$1 wine=$2
export WINEPREFIX=$3
screen=${TESSIK_WINE_SCREEN:-}

start_screen() {
  [ -n "$screen" ] || return 0
  stop_screen
  mkdir -p "$(dirname "$WINEPREFIX")"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$WINEPREFIX.display.new" </dev/null >/dev/null 2>&1 &
  echo $! >"$WINEPREFIX.xvfb"
  for _ in $(seq 100); do
    [ -s "$WINEPREFIX.display.new" ] && break
    sleep 0.1
  done
  [ -s "$WINEPREFIX.display.new" ] || { echo "could not start Xvfb with a $screen screen" >&2; return 1; }
  echo ":$(head -n1 "$WINEPREFIX.display.new")" >"$WINEPREFIX.display"
  rm -f "$WINEPREFIX.display.new"
}

stop_screen() {
  [ -n "$screen" ] || return 0
  if [ -s "$WINEPREFIX.xvfb" ]; then kill "$(cat "$WINEPREFIX.xvfb")" 2>/dev/null || true; fi
  rm -f "$WINEPREFIX.xvfb" "$WINEPREFIX.display"
}

case $action in
  up)
    start_screen || exit 1
    # Creates and tunes the prefix on first use.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || exit 1
    # A server kept alive elsewhere does not end; it is then used as it is.
    timeout 10 wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    stop_screen
    ;;
  *)
    echo "usage: $0 up|down <wine> <prefix>" >&2
    exit 2
    ;;
esac
