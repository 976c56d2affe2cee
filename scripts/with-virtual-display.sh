#!/usr/bin/env bash
# Runs a command under a virtual X display of its own. Xvfb picks a free display number
# itself and reports it once it accepts connections, so two runs side by side never
# share or race for one number, and nothing connects before the display is ready.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi

ready=$(mktemp -u)
mkfifo "$ready"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT

if ! read -r -t 60 number <"$ready"; then
    echo "Xvfb did not start" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
