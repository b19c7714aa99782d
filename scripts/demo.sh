#!/usr/bin/env bash
# Sets everything up and starts the client on the bundled demo recorder: installs what
# is missing, builds the four programs the demo needs (the rest is the test command's),
# writes a demo recorder data folder, starts the recorder simulator on it with live
# traffic at a human pace, and starts the client logged in to it automatically.
# Everything lives under demo/ (its own settings, registry stand-in, phone book and data):
# trying the demo never touches a user's real settings or phone book.
#
# With a desktop (DISPLAY or WAYLAND_DISPLAY set) the window opens there. Without one
# the demo runs its own virtual display with a window manager, a VNC server on
# 127.0.0.1 and a screenshot file refreshed every few seconds, and says where they are.
# Ctrl+C, or closing the window, ends everything the demo started.
#
# DEMO_LIVE: the simulator's --live value (default 30-90: a new call every 30 to 90 s).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
demo=$root/demo
mkdir -p "$demo"

headless=0
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && headless=1
if [ "$headless" = 1 ]; then
  bash scripts/deps.sh demo-headless
else
  bash scripts/deps.sh demo
fi

# The same build folder and flags as the test command, which then builds only the rest
# (the options that leave targets out set anew, as scripts/build.sh does).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVAN_ONLY= -DDREVAN_BENCH=ON -DDREVAN_FUZZ=OFF \
  -DDREVAN_SANITIZE=OFF -DDREVAN_WERROR=ON >/dev/null
ninja -C build drevan-lister drevan-recorder-sim drevan-demo-data drevan-cli

data=$demo/recorder
if [ ! -d "$data/master" ]; then
  echo "Writing demo recorder data to $data"
  build/bin/drevan-demo-data --out "$data" --calls 400 --days 40 --users "$demo/users.txt" --lost "$data/lost.csv" \
    --book "$data/Tbook.bin"
fi

profile=$demo/profile
mkdir -p "$profile/config" "$profile/run"
chmod 700 "$profile/run"
export XDG_CONFIG_HOME=$profile/config
export XDG_RUNTIME_DIR=$profile/run
export DREVAN_REGISTRY_MACHINE=$profile/machine-registry.ini
export DREVAN_REGISTRY_USER=$profile/config/ZEMKO/registry.ini

# Everything started below is ended on the way out, however the demo ends.
pids=()
# The first value a started program prints (sed expression EXPR over FILE), waiting up to
# 10 s for it; empty when it never comes.
first_match() {
  local value=""
  for _ in $(seq 1 100); do
    value=$(sed -n "$2" "$1" | head -n 1)
    [ -n "$value" ] && break
    sleep 0.1
  done
  printf '%s' "$value"
}

# Ctrl+C in the terminal reaches every process of its group at once. The simulator, the
# virtual display and its helpers run in sessions of their own, so that they are still
# there while the window runs its close steps; they are stopped here, after it.
cleanup() {
  trap - EXIT INT TERM HUP
  # The screenshot loop's pending sleep goes with it.
  [ -n "${shot_pid:-}" ] && pkill -P "$shot_pid" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${vnc_pass:-}" ] && rm -f "$vnc_pass"
  echo "Demo ended; everything it started has stopped."
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

sim_out=$demo/sim.out
: >"$sim_out"
setsid build/bin/drevan-recorder-sim --data "$data" --users "$demo/users.txt" --port 0 --live "${DEMO_LIVE:-30-90}" \
  --log "$demo/sim.log" --quiet >"$sim_out" 2>&1 &
pids+=($!)
port=$(first_match "$sim_out" 's/.*listening on [^:]*:\([0-9]*\).*/\1/p')
[ -n "$port" ] || { echo "The recorder simulator did not start:"; cat "$sim_out"; exit 1; }
echo "Recorder simulator on 127.0.0.1:$port, a new call every ${DEMO_LIVE:-30-90} s (log: $demo/sim.log; users: $demo/users.txt)"

# The demo profile: the simulator as server, the demo folders as stored folders (used
# off-line too), automatic login as "Kovács Anna" (password "admin").
echo admin | build/bin/drevan-cli profile --settings "$XDG_CONFIG_HOME/ZEMKO/drevan-lister.ini" \
  --host 127.0.0.1 --port "$port" --master "$data/master" --slave "$data/slave" \
  --system "$data" --book "$data" --lost "$data" --user "Kovács Anna" --password-file - --access 8191 --auto

if [ "$headless" = 1 ]; then
  echo
  echo "No desktop found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open on a screen here."
  echo "The demo runs it on a virtual display instead; look at it one of these two ways:"
  # The first free display number from :57 on.
  n=57
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  setsid Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  setsid openbox >"$demo/openbox.log" 2>&1 &
  pids+=($!)

  # A VNC server on the loopback address only, with a password made for this run.
  vnc_pass=$demo/vnc.pass
  vnc_word=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
  x11vnc -storepasswd "$vnc_word" "$vnc_pass" >/dev/null 2>&1
  vnc_out=$demo/x11vnc.log
  : >"$vnc_out"
  setsid x11vnc -display "$DISPLAY" -localhost -rfbauth "$vnc_pass" -forever -shared -noxdamage -quiet \
    -noipv6 -rfbport 5900 -autoport 5900 >"$vnc_out" 2>&1 &
  pids+=($!)
  vnc_port=$(first_match "$vnc_out" 's/^PORT=\([0-9]*\)$/\1/p')

  # A screenshot of the whole virtual screen every 5 seconds, replaced whole each time.
  shot=$demo/screen.png
  (
    while sleep 5; do
      import -display "$DISPLAY" -window root "png:$shot.part" 2>/dev/null && mv -f "$shot.part" "$shot"
    done
  ) &
  shot_pid=$!
  pids+=($!)

  if [ -n "$vnc_port" ]; then
    echo "  - VNC: connect a VNC viewer to 127.0.0.1:$vnc_port (password: $vnc_word)."
    echo "    From another machine: ssh -L $vnc_port:127.0.0.1:$vnc_port <this machine>, then connect to localhost:$vnc_port."
  else
    echo "  - VNC: x11vnc did not start (see $vnc_out)."
  fi
  echo "  - Screenshot: $shot, written anew every 5 seconds."
  echo "Stop the demo with Ctrl+C here (or close the window through VNC)."
  echo
fi
echo "Starting drevan-lister on display ${DISPLAY:-${WAYLAND_DISPLAY:-}} (close its window or press Ctrl+C to end the demo)."
build/bin/drevan-lister
