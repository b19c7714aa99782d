#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time from the seeds in fuzz/seeds, with the
# protocol dictionary. Fails on the first finding (a crash, a leak, a time-out, an
# out-of-memory or an aborted check); the input is kept as <build>/fuzz-findings/<target>-*.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]   (default build-fuzz, 40)
# Build first: CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDREVAN_FUZZ=ON
#              -DDREVAN_BENCH=OFF && ninja -C build-fuzz fuzzers
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-40}
root=$PWD
bins=$build/fuzz
[ -d "$bins" ] || { echo "fuzz.sh: no fuzz targets in $bins" >&2; exit 1; }

# Inputs up to 1 MB where size is what a parser must survive (streams, whole files);
# short texts elsewhere, where a long input only costs executions.
max_len() {
  case "$1" in
    fuzz_framing|fuzz_reply|fuzz_recordline|fuzz_recordfile|fuzz_tbook|fuzz_lostcsv|fuzz_lostgrid|fuzz_inifile|fuzz_registry|fuzz_simcommands)
      echo 1048576 ;;
    *) echo 4096 ;;
  esac
}

findings=$build/fuzz-findings
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
summary=()
failed=0
for bin in "$bins"/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  seeds=$root/fuzz/seeds/$name
  [ -d "$seeds" ] || seeds=""
  log=$build/fuzz-logs/$name.log
  mkdir -p "$(dirname "$log")"
  echo "== $name: ${seconds} s, max_len $(max_len "$name")"
  if "$bin" -max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2560 \
      -dict="$root/fuzz/protocol.dict" -print_final_stats=1 -artifact_prefix="$findings/$name-" \
      "$corpus" $seeds >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary+=("$name: ${runs:-?} executions, no finding")
  else
    failed=1
    summary+=("$name: FINDING (see $log and $findings/$name-*)")
    tail -40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
exit $failed
