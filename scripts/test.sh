#!/usr/bin/env bash
# Sets everything up and runs every test: installs what is missing, builds into build/,
# and runs CTest headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh build -DDREVAN_WERROR=ON
export QT_QPA_PLATFORM=offscreen
# Real sound: a private PulseAudio daemon with a null sink for this run (root too), which
# the player's tests reach through PULSE_SERVER whatever runtime folder each test gets.
source scripts/pulse.sh
start_test_pulse
trap stop_test_pulse EXIT
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
