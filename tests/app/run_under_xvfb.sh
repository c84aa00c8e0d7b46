#!/usr/bin/env bash
# Runs a window test on an X server of its own, for what the offscreen
# platform does not model (the font DPI of a real screen).
# Exit 77 (skipped) where Xvfb is not installed.
set -uo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
fd=$(mktemp)
Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp >"$fd" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fd"' EXIT
for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
[ -s "$fd" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$fd")" QT_QPA_PLATFORM=xcb
"$@"
