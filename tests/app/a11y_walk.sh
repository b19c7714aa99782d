#!/bin/bash
# The accessibility walk on a real window: the client, logged in to the recorder
# simulator, on a virtual X display with a window manager and an accessibility bus of its
# own (a private D-Bus session), walked by a11y_walk.py over AT-SPI.
# Usage: a11y_walk.sh <folder of drevan-lister, drevan-recorder-sim, drevan-demo-data, drevan-cli>
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?usage: a11y_walk.sh <bin folder>}

if [ "${2:-}" != "--inside" ]; then
    missing=""
    for tool in Xvfb openbox dbus-run-session /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" > /dev/null || missing+=" $tool"
    done
    /usr/bin/python3 -c 'import pyatspi' 2> /dev/null || missing+=" python3-pyatspi"
    if [ -n "$missing" ]; then
        # scripts/deps.sh test installs them: a missing one fails the test, never skips it.
        echo "FAIL: missing:$missing (bash scripts/deps.sh test installs it)"
        exit 1
    fi
    exec dbus-run-session -- bash "$0" "$bin" --inside
fi

source "$here/../../scripts/virtual-session.sh"
work=$(mktemp -d)
trap 'session_stop; rm -rf "$work"' EXIT
session_data "$bin" "$work/data" 120 || exit 1
session_sim "$bin" "$work/data" || exit 1
session_profile "$bin" "$work/data" "$work/home" > /dev/null || exit 1
session_display 1280x800 wm || exit 1
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$bin/drevan-lister" > "$work/client.log" 2>&1 &
client=$!
session_pids+=($client)
/usr/bin/python3 "$here/a11y_walk.py" "$client"
status=$?
[ $status = 0 ] || { echo "client output:"; sed 's/^/  /' "$work/client.log"; }
exit $status
