#!/usr/bin/env bash
# Sets everything up and runs every test: installs what is missing, builds into build/,
# and runs CTest headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh build -DDREVAN_WERROR=ON
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
