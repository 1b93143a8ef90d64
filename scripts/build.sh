#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [release|asan|tsan|fuzz]
#   fuzz: clang + libFuzzer + ASan + UBSan (build-fuzz), only the fuzz targets (scripts/fuzz.sh)
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"

case "$kind" in
    release) dir="$root/build"; extra=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    dir="$root/build-asan"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_SANITIZE=address -DZELK_BUILD_BENCH=OFF) ;;
    tsan)    dir="$root/build-tsan"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_SANITIZE=thread -DZELK_BUILD_BENCH=OFF) ;;
    # clang's warnings differ from those of the GCC that CI builds with: shown, not errors. No
    # precompiled header: every source there takes a header of clang's builtins first.
    fuzz)    dir="$root/build-fuzz"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_SANITIZE=fuzzer
                                            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                                            -DZELK_BUILD_TESTS=OFF -DZELK_BUILD_BENCH=OFF -DZELK_WARNINGS_AS_ERRORS=OFF
                                            -DZELK_PRECOMPILE_HEADERS=OFF) ;;
    *) fail "unknown build \"$kind\"" "usage: scripts/build.sh [release|asan|tsan|fuzz]" ;;
esac

command -v cmake > /dev/null && command -v ninja > /dev/null \
    || fail "cmake or ninja is missing" "run scripts/setup.sh (it installs the build tools)"
need_space "$root" 1500 "the $kind build"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1

# configure_and_build <kind> <folder> [targets...]: every target when none is named.
configure_and_build() {
    local kind="$1" dir="$2"
    shift 2
    keep_talking --quiet "configuring the $kind build" cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" \
        || fail "configuring the $kind build in $dir failed (the CMake error above says why)" \
                "a missing font: scripts/fetch-fonts.sh; a missing package: scripts/setup.sh"
    local targets=()
    if [ $# -gt 0 ]; then targets=(--target "$@"); fi
    keep_talking "the $kind build" cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}" \
        || fail "the $kind build failed: the first error above says where" \
                "out of disk or memory? $(free_mb "$dir") MB free; fewer jobs: cmake --build $dir --parallel 2"
}

if [ "$kind" = asan ]; then
    # The AddressSanitizer build links JUCE as the release build compiled it: the release
    # folder's JUCE comes first (nothing to do when it is built already).
    asan_extra=("${extra[@]}")
    extra=(-DCMAKE_BUILD_TYPE=Release)
    configure_and_build release "$root/build" ZelkTornavel_VST3 ZelkTornavel_Standalone
    extra=("${asan_extra[@]}" -DZELK_JUCE_FROM="$root/build")
fi
if [ "$kind" = fuzz ]; then
    configure_and_build fuzz "$dir" zelk_fuzz_targets
else
    configure_and_build "$kind" "$dir"
fi
