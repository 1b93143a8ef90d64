#!/usr/bin/env bash
# Builds the release build and prints the benchmark table: scripts/bench.sh [--smoke]
#   --smoke  48 kHz, blocks of 512 and short runs only (what CI runs on every submission)
# Further arguments go to Google Benchmark (for example --benchmark_filter=KNIFE).
# Fails when silence after loud input costs more per sample than the loud part.
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh" || exit $?
"$root/scripts/build.sh" release > /dev/null || exit $?
"$root/build/bench/zelk_bench_table" "$@" \
    || fail "the benchmark table failed (its report above says which row)"
