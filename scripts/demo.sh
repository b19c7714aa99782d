#!/usr/bin/env bash
# Sets everything up and starts the client on the bundled demo recorder: installs what
# is missing, builds, writes a demo recorder data folder, starts the recorder simulator
# on it with live traffic, and starts the client logged in to it automatically.
# Everything lives under demo/ (its own settings, registry stand-in, phone book and data):
# trying the demo never touches a user's real settings or phone book.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/deps.sh demo
bash scripts/build.sh build

demo=$root/demo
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

sim_out=$demo/sim.out
: > "$sim_out"
build/bin/drevan-recorder-sim --data "$data" --users "$demo/users.txt" --port 0 --live 8 \
  --log "$demo/sim.log" --quiet > "$sim_out" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true; [ -n "${xvfb_pid:-}" ] && kill $xvfb_pid 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on [^:]*:\([0-9]*\).*/\1/p' "$sim_out" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "The recorder simulator did not start:"; cat "$sim_out"; exit 1; }
echo "Recorder simulator on 127.0.0.1:$port (log: $demo/sim.log; users: $demo/users.txt)"

# The demo profile: the simulator as server, the demo folders as stored folders (used
# off-line too), automatic login as "Kovács Anna" (password "admin").
echo admin | build/bin/drevan-cli profile --settings "$XDG_CONFIG_HOME/ZEMKO/drevan-lister.ini" \
  --host 127.0.0.1 --port "$port" --master "$data/master" --slave "$data/slave" \
  --system "$data" --book "$data" --lost "$data" --user "Kovács Anna" --password-file - --access 8191 --auto

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export DISPLAY=:57
  Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  echo "No display found: the client runs on the virtual display $DISPLAY."
fi
echo "Starting drevan-lister (close its window to end the demo)."
build/bin/drevan-lister
