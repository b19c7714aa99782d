# Sourced, not run: the pieces of a demo session on a virtual display, shared by the
# accessibility walk and the screenshot script. Every process started here is recorded
# in session_pids and ended by session_stop, so a caller ends everything with one trap.
#
#   session_data BIN DIR CALLS        demo recorder data, a users file and a phone book in DIR
#   session_sim BIN DIR [LIVE]        the recorder simulator on DIR; sets session_port
#   session_profile BIN DIR HOME      settings that log in to the simulator automatically
#   session_display [WxH] [wm]        Xvfb (and openbox with "wm"); sets DISPLAY
#   session_stop                      ends everything started above, newest first

session_pids=()

session_data() {
    local bin=$1 dir=$2 calls=$3
    "$bin/drevan-demo-data" --out "$dir" --calls "$calls" --days 40 --seed 7 --users "$dir/users.txt" \
        --lost "$dir/lost.csv" --book "$dir/Tbook.bin" > "$dir.log" 2>&1 ||
        { echo "drevan-demo-data failed:"; cat "$dir.log"; return 1; }
}

session_sim() {
    local bin=$1 dir=$2 live=${3:-}
    local out=$dir/sim.out args=()
    [ -n "$live" ] && args+=(--live "$live")
    : > "$out"
    "$bin/drevan-recorder-sim" --data "$dir" --users "$dir/users.txt" --port 0 "${args[@]}" \
        --log "$dir/sim.log" --quiet > "$out" 2>&1 &
    session_pids+=($!)
    session_port=""
    for _ in $(seq 1 100); do
        session_port=$(sed -n 's/.*listening on [^:]*:\([0-9]*\).*/\1/p' "$out" | head -n 1)
        [ -n "$session_port" ] && return 0
        sleep 0.1
    done
    echo "The recorder simulator did not start:"
    cat "$out"
    return 1
}

# A profile of its own (settings, registry stand-in, lock), never the user's.
session_profile() {
    local bin=$1 dir=$2 home=$3
    mkdir -p "$home/config/ZEMKO" "$home/run"
    chmod 700 "$home/run"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
    export DREVAN_REGISTRY_MACHINE=$home/machine-registry.ini DREVAN_REGISTRY_USER=$home/config/ZEMKO/registry.ini
    echo admin | "$bin/drevan-cli" profile --settings "$XDG_CONFIG_HOME/ZEMKO/drevan-lister.ini" \
        --host 127.0.0.1 --port "$session_port" --master "$dir/master" --slave "$dir/slave" \
        --system "$dir" --book "$dir" --lost "$dir" --user "Kovács Anna" --password-file - --access 8191 --auto
}

session_display() {
    local size=${1:-1280x800} wm=${2:-}
    local n=77
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
    session_pids+=($!)
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    [ -e "/tmp/.X11-unix/X$n" ] || { echo "Xvfb did not start on $DISPLAY"; return 1; }
    if [ "$wm" = wm ]; then
        openbox > /dev/null 2>&1 &
        session_pids+=($!)
        sleep 0.5
    fi
}

session_stop() {
    local i
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        kill "${session_pids[i]}" 2> /dev/null || true
        wait "${session_pids[i]}" 2> /dev/null || true
    done
    session_pids=()
}
