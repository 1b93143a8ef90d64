#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers of outside data (clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer; build-fuzz):
#   scripts/fuzz.sh                      lists the targets
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#                                        runs one target that long from its seeds (written by
#                                        the target itself from the factory presets, saved
#                                        states and the files the product writes), the kept
#                                        corpus (tests/fuzz/corpus/TARGET) and what earlier
#                                        runs found (build-fuzz/fuzz/TARGET/corpus)
#   scripts/fuzz.sh TARGET keep          replaces the kept corpus (past findings stay) with the
#                                        fewest inputs that reach every edge the runs reached
# A finding (a crash, a sanitizer report, a broken promise) lands in build-fuzz/fuzz/TARGET/
# findings/. Mend it, copy the input into tests/fuzz/corpus/TARGET/ as a regression case, and
# check it with: ctest --test-dir build-asan -L fuzz
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"

mapfile -t targets < <(sed -n 's/^set(ZELK_FUZZ_TARGETS \(.*\))$/\1/p' "$root/tests/fuzz/CMakeLists.txt" | tr ' ' '\n')
target="${1:-}"
if [ -z "$target" ]; then
    say "fuzz targets (scripts/fuzz.sh TARGET SECONDS):"
    printf '  %s\n' "${targets[@]}"
    exit 0
fi
[[ " ${targets[*]} " == *" $target "* ]] \
    || fail "no fuzz target \"$target\"" "the targets: ${targets[*]}"
what="${2:-}"
[[ "$what" =~ ^[0-9]+$ || "$what" == keep ]] \
    || fail "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...] | scripts/fuzz.sh TARGET keep"
shift 2

# libFuzzer comes with clang's runtime libraries (Debian: clang and libclang-rt-dev).
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
if ! command -v clang++ > /dev/null \
    || ! echo 'extern "C" int LLVMFuzzerTestOneInput (const unsigned char*, unsigned long) { return 0; }' \
        | clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$probe/probe" - > /dev/null 2>&1; then
    say "skipped: no clang with libFuzzer on this machine (scripts/setup.sh installs clang and libclang-rt-dev)"
    exit 0
fi

"$root/scripts/build.sh" fuzz || exit $?

program="$root/build-fuzz/tests/fuzz/zelk_fuzz_$target"
work="$root/build-fuzz/fuzz/$target"
kept="$root/tests/fuzz/corpus/$target"
mkdir -p "$work/corpus" "$work/findings" "$kept"
if [ ! -d "$work/seeds" ]; then
    ZELK_FUZZ_SEEDS="$work/seeds.new" "$program" > /dev/null 2>&1 \
        || fail "writing the seeds of $target failed" "run it alone: ZELK_FUZZ_SEEDS=/tmp/seeds $program"
    mv "$work/seeds.new" "$work/seeds"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$what" = keep ]; then
    # The fewest, smallest inputs that reach every edge the kept ones and the runs reach (edges
    # only, not how often: tens of inputs, not thousands). Past findings ("finding-*") always
    # stay; the rest of the kept corpus is replaced.
    say "choosing the inputs of $target to keep in $kept"
    rm -rf "$work/keep.new" && mkdir -p "$work/keep.new"
    "$program" -merge=1 -use_counters=0 -detect_leaks=0 "$@" "$work/keep.new" "$kept" "$work/corpus" "$work/seeds" \
        > "$work/keep.log" 2>&1 || fail "choosing the inputs failed" "its output: $work/keep.log"
    for finding in "$kept"/finding-*; do
        [ -e "$finding" ] && rm -f "$work/keep.new/$(sha1sum "$finding" | cut -d' ' -f1)"
    done
    find "$kept" -type f ! -name 'finding-*' -delete
    cp "$work/keep.new"/* "$kept"/ 2> /dev/null || true
    say "$(find "$kept" -type f | wc -l) inputs kept for $target ($(du -sk "$kept" | cut -f1) kB)"
    exit 0
fi

# Each reader's own tokens; the XML readers' with the XML grammar's beside them.
case "$target" in
    pad_template_file) dicts=(templates xml) ;;
    param_text) dicts=(text) ;;
    *) dicts=(state xml) ;;
esac
for d in "${dicts[@]}"; do cat "$root/tests/fuzz/dict/$d.dict"; done > "$work/tokens.dict"

# A copy runs, so the fuzz build can be built again (a mend) while runs go on.
cp "$program" "$work/program"
say "fuzzing $target for $what s (findings: $work/findings)"
# Leaks are checked once, when the run ends: libFuzzer's check after every input runs each
# input that allocates a second time.
"$work/program" -max_total_time="$what" -timeout=30 -print_final_stats=1 -detect_leaks=0 \
    -dict="$work/tokens.dict" \
    -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$work/seeds" "$kept"
