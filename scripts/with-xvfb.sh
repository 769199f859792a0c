#!/usr/bin/env bash
# Runs a command on a private virtual X display: Xvfb at 1280x1024, depth 24 (exact colours),
# on a display number the server picks itself (-displayfd), so that tests running side by side
# never share a display, its keyboard focus or its windows.
set -u

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT

for _ in $(seq 1 500); do
    [ -s "$display_file" ] && break
    sleep 0.01
done

if [ ! -s "$display_file" ]; then
    echo "with-xvfb: the virtual display did not start" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$display_file")"
"$@"
