#!/bin/bash
# The titles the X window system gets from the real program: exactly the program's own
# texts, with nothing appended (Qt appends an application display name to every title
# when one is set). The program starts with an automatic login to a port nobody listens
# on, so that the main window and the connection-error dialog are on screen together.
# Usage: window_titles.sh <path of drevan-lister>
set -u

if [ "${1:-}" = "--inside" ]; then
    prog=$2
    "$prog" > "$HOME/out.log" 2>&1 &
    pid=$!
    titles() {
        # Windows on screen only: Qt also keeps unmapped helper windows.
        for id in $(xwininfo -root -tree | grep -o '^ *0x[0-9a-f]*' | tr -d ' '); do
            xwininfo -id "$id" 2> /dev/null | grep -q 'Map State: IsViewable' || continue
            xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
        done | sort -u
    }
    found=""
    for _ in $(seq 1 100); do
        found=$(titles)
        if grep -qx 'Kapcsolódási hiba' <<< "$found" && grep -qx 'Drevan Call Recorder Client' <<< "$found"; then
            break
        fi
        sleep 0.2
    done
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    echo "window titles:"
    sed 's/^/  /' <<< "$found"
    status=0
    for want in 'Drevan Call Recorder Client' 'Kapcsolódási hiba'; do
        grep -qx "$want" <<< "$found" || { echo "FAIL: no window titled exactly \"$want\""; status=1; }
    done
    if grep -q 'Híváslista kezelő' <<< "$found"; then
        echo "FAIL: the application title was appended to a window title"
        status=1
    fi
    [ $status = 0 ] || { echo "program output:"; sed 's/^/  /' "$HOME/out.log"; }
    exit $status
fi

prog=${1:?usage: window_titles.sh <drevan-lister>}
for tool in xvfb-run xprop xwininfo; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (bash scripts/deps.sh test installs it)"; exit 1; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
export DREVAN_REGISTRY_MACHINE=$home/machine.ini DREVAN_REGISTRY_USER=$home/user.ini
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/ZEMKO"
chmod 700 "$XDG_RUNTIME_DIR"
# A plain last password, as the older client stored it, and port 1 on this machine.
printf '[Data]\r\nHostName=127.0.0.1\r\nPort=1\r\n\r\n[User]\r\nLastUser=pw\r\nAuto=1\r\n\r\n' \
    > "$XDG_CONFIG_HOME/ZEMKO/$(basename "$prog").ini"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$prog"
