#!/usr/bin/env bash
# Builds the release build and prints the benchmark table, then the audio callback's
# instructions per stereo sample (bench/instructions.sh): scripts/bench.sh [--smoke]
#   --smoke  48 kHz, blocks of 512 and short runs only (what CI runs on every submission);
#            the instruction count then takes INIT alone
# Further arguments go to Google Benchmark (for example --benchmark_filter=KNIFE).
# Fails when silence after loud input costs more per sample than the loud part.
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh" || exit $?
"$root/scripts/build.sh" release > /dev/null || exit $?
"$root/build/bench/zelk_bench_table" "$@" \
    || fail "the benchmark table failed (its report above says which row)"

# Instruction counts do not move with the machine's load: the figures to compare two builds by.
rows=()
for arg in "$@"; do
    [ "$arg" = "--smoke" ] && rows=(INIT)
done
echo
echo "Instructions of the audio callback per stereo sample (callgrind, through the VST3, 48 kHz, blocks of 512):"
"$root/bench/instructions.sh" "${rows[@]}" || fail "the instruction count failed (callgrind's report above says why)"
