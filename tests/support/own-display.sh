#!/usr/bin/env bash
# Runs a command on an X server of its own. A test that reads back what the screen shows must not
# see the windows of the tests running beside it on the shared display.
set -uo pipefail

# The server picks a free display itself and writes its number once it accepts clients.
exec {server_out}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
if ! read -r -t 60 display <&"$server_out"; then
  echo "own-display: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
