#!/usr/bin/env bash
# Configures and builds into the given folder (default build/). Extra args go to cmake.
# Every option that leaves out a group of targets or tests is set here anew, so that a
# value cached in the folder by an earlier configuration never carries over: the whole
# project unless the extra args say otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVAN_ONLY= -DDREVAN_BENCH=ON \
  -DDREVAN_FUZZ=OFF -DDREVAN_SANITIZE=OFF "$@" >/dev/null
ninja -C "$dir"
