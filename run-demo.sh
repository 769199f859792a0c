#!/usr/bin/env bash
# Builds the application and runs it in a sandbox inside the checkout (demo-sandbox/): its
# home folder stands in for the user's home and its root for the system folders, so nothing
# outside the sandbox is written.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

# No display: the whole demo runs again on a virtual one; screenshots can be taken there with
# the DISPLAY it prints.
if [ -z "${DISPLAY:-}" ]; then
    echo "No DISPLAY: running on a virtual X display"
    exec scripts/with-xvfb.sh "$PWD/$(basename "$0")" "$@"
fi

echo "Display: $DISPLAY"
scripts/build.sh build

sandbox="$PWD/demo-sandbox"
mkdir -p "$sandbox/home" "$sandbox/root" "$sandbox/Applications"

# The demo runs a copy of the built application, so that its self-update replaces the copy in
# the sandbox, never the build.
bundle="$sandbox/Applications/Marnholt Helper.app"
rm -rf "$bundle"
cp -a "build/Marnholt Helper.app" "$bundle"
app="$bundle/Contents/MacOS/Marnholt Helper"

export HOME="$sandbox/home"
export MARNHOLT_SYSTEM_ROOT="$sandbox/root"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"

# Register the login URL scheme inside the sandbox, so that a zazirazeri:// link opened
# there (xdg-open) reaches the running application.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
sed "s|@EXECUTABLE@|$app|" resources/marnholt-helper.desktop.in > "$XDG_DATA_HOME/applications/marnholt-helper.desktop"
printf '[Default Applications]\nx-scheme-handler/zazirazeri=marnholt-helper.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"

# The local stand-in of the maker's cloud (API, web pages, files) on 127.0.0.1:8470, unless
# one already answers there; it stops with the demo.
if ! (exec 3<>/dev/tcp/127.0.0.1/8470) 2>/dev/null; then
    build/devserver --port 8470 --app-bundle "$bundle" --exit-with-parent > "$sandbox/devserver.log" 2>&1 &
    devserver_pid=$!
    trap 'kill "$devserver_pid" 2>/dev/null' EXIT
    sleep 0.5
    head -n 3 "$sandbox/devserver.log"
fi

echo "Sandbox: $sandbox"
echo "Log:     $HOME/Library/Logs/Marnholt/ZEL.txt"

# After a self-update the application hands over to its new process and ends; the demo (and
# its stand-in cloud) stays until that one has ended too.
wait_for_relaunched() {
    while pgrep -f "$bundle/Contents/MacOS/" > /dev/null; do sleep 1; done
}

"$app" || true
wait_for_relaunched
