#!/bin/sh
# Starts (up) or stops (down) the keyboard suite's own X display and Wine prefix.
# Typed keys reach only the active window, and windows of other prefixes on the same
# X display take the X focus and with it the activation; so the suite gets a display
# of its own, which scripts/wine picks up from <prefix>.display.
# Started here with no output, Xvfb and Wine's helper processes cannot hold a test's
# output pipe open. Usage: wine_prefix.sh up|down <scripts/wine> <prefix>
set -u
action=$1 wine=$2
export WINEPREFIX=$3
case $action in
  up)
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" </dev/null >/dev/null 2>&1 &
    echo $! >"$WINEPREFIX.xvfb"
    for _ in $(seq 100); do
      [ -s "$fd_file" ] && break
      sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then
      echo "could not start an X display for the keyboard suite (Xvfb)" >&2
      rm -f "$fd_file"
      exit 1
    fi
    echo ":$(head -n1 "$fd_file")" >"$WINEPREFIX.display"
    rm -f "$fd_file"
    TESSIK_WINE_SUITE=keyboard "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || exit 1
    DISPLAY=$(cat "$WINEPREFIX.display") timeout 10 wineserver -w
    DISPLAY=$(cat "$WINEPREFIX.display") wineserver -p </dev/null >/dev/null 2>&1
    TESSIK_WINE_SUITE=keyboard "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [ -f "$WINEPREFIX.xvfb" ]; then kill "$(cat "$WINEPREFIX.xvfb")" 2>/dev/null || true; fi
    rm -f "$WINEPREFIX.xvfb" "$WINEPREFIX.display"
    ;;
  *)
    echo "usage: $0 up|down <wine> <prefix>" >&2
    exit 2
    ;;
esac
