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
    # Xvfb picks a free display itself and writes its number: no race with other servers.
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$fdfile" > /dev/null 2>&1 &
    session_pids+=($!)
    local n=""
    for _ in $(seq 1 100); do
        n=$(tr -dc '0-9' < "$fdfile")
        [ -n "$n" ] && break
        sleep 0.1
    done
    rm -f "$fdfile"
    [ -n "$n" ] || { echo "Xvfb did not start"; return 1; }
    export DISPLAY=:$n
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
