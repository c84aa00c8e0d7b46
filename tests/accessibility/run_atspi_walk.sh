#!/usr/bin/env bash
# Runs the accessibility walk under an X server and a session bus of its
# own, so the window's AT-SPI tree is the one a screen reader would read.
# Exit 77 (skipped) where the tools are not installed.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec "$here/../app/run_under_xvfb.sh" dbus-run-session -- /usr/bin/python3 "$here/atspi_walk.py" --program "$program"
