#!/usr/bin/env bash
# Builds the release build and prints the benchmark table: scripts/bench.sh [--smoke]
#   --smoke  48 kHz, blocks of 512 and short runs only (what CI runs on every submission)
# Further arguments go to Google Benchmark (for example --benchmark_filter=KNIFE).
# Fails when silence after loud input costs more per sample than the loud part.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >/dev/null
"$root/build/bench/zelk_bench_table" "$@"
