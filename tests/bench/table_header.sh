#!/usr/bin/env bash
# The benchmark table's header gives the cores the run may use: as many as nproc counts when
# run as it is, and one core of the machine's when pinned to one (taskset), not the machine's
# count either way. The filter matches no row, so only the header and the empty tables print.
#   table_header.sh <zelk_bench_table>
table="$1"
command -v taskset > /dev/null || { echo "taskset is not installed"; exit 77; }
machine="$(getconf _NPROCESSORS_ONLN)"
[ "$machine" -gt 1 ] || { echo "a machine of one core: pinned and not pinned look the same"; exit 77; }
failures=0
check() { # check <what> <condition...>
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
header() { "$@" --benchmark_filter='^no row$' 2> /dev/null | grep "^ZELK TORNAVEL benchmark table: "; }

allowed="$(nproc)"
out="$(header "$table")"
echo "$out"
if [ "$allowed" -eq "$machine" ]; then
    check "run as it is: all $machine cores" grep -q ", $machine cores, " <<< "$out"
else
    check "run as it is: the $allowed cores of $machine it may use" grep -q ", $allowed cores of $machine, " <<< "$out"
fi
# The first core this process may use.
first="$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')"
out="$(header taskset -c "$first" "$table")"
echo "$out"
check "pinned to core $first: 1 core of $machine" grep -q ", 1 core of $machine, " <<< "$out"

echo "$failures failures"
[ "$failures" -eq 0 ]
