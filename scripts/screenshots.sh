#!/usr/bin/env bash
# Regenerates the README's pictures in docs/screenshots/: the client on demo recorder
# data, logged in to the recorder simulator, in a real window on a virtual display with a
# window manager, driven to every page and the main dialogs; then off-line work (no
# server), the incoming-call notice (the simulator's live traffic), and a few pages at
# 200 % (QT_SCALE_FACTOR=2).
# Everything runs in a profile of its own under a temporary folder; nothing it starts
# outlives it.
# Usage: scripts/screenshots.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
out=$root/docs/screenshots

if [ "${1:-}" != --inside ]; then
    bash scripts/deps.sh screenshots
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVAN_WERROR=ON > /dev/null
    ninja -C "$build" drevan-lister drevan-recorder-sim drevan-demo-data drevan-cli
    # A bus of its own: the accessibility bus starts on it and goes with it.
    exec dbus-run-session -- bash "$0" --inside "$(cd "$build" && pwd)/bin"
fi
bin=$2

source scripts/virtual-session.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/drevan-demo.XXXXXX")
client=""
finish() {
    session_stop
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM
mkdir -p "$out"
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# One client run: the simulator (with live traffic when asked), a fresh profile, the
# display, the client, the driver. Every run ends everything it started.
take() {
    local plan=$1 size=$2 suffix=$3 live=$4
    rm -rf "$work/run"
    mkdir -p "$work/run"
    cp -a "$work/data" "$work/run/data"
    if [ "$live" = none ]; then
        session_port=1 # nobody listens there: the client works off-line
    else
        session_sim "$bin" "$work/run/data" "$live"
    fi
    session_profile "$bin" "$work/run/data" "$work/run/home" > /dev/null
    # A file the export proposes, so that it asks before overwriting it (the export
    # starts in the home folder).
    : > "$HOME/Drevan híváslista $(date +%y_%m_%d).xls"
    session_display "$size" wm
    "$bin/drevan-lister" > "$work/run/client.log" 2>&1 &
    client=$!
    session_pids+=("$client")
    if ! /usr/bin/python3 scripts/screenshots.py "$client" "$out" "$plan" "$suffix"; then
        echo "client output:"
        sed 's/^/  /' "$work/run/client.log"
        return 1
    fi
    session_stop
}

echo "Writing demo recorder data"
session_data "$bin" "$work/data" 400
echo "Pages and dialogs at 100 %:"
take pages 1024x768 "" ""
echo "Off-line:"
take offline 1024x768 "" none
echo "The incoming-call notice:"
take notice 1024x768 "" 4
echo "At 200 %:"
QT_SCALE_FACTOR=2 take scaled 2048x1400 "-200" ""
echo "Pictures in $out"
