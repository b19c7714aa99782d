#!/usr/bin/env bash
# Sets everything up and runs every test: installs what is missing, builds into build/,
# checks that the build holds every test of tests/test_list.txt, and runs CTest headless
# (the benchmarks too, once each at a tiny size). A folder without tests is an error.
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
python3 scripts/test_list.py build
cd build
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600
