#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [release|asan|tsan]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"

case "$kind" in
    release) dir="$root/build"; extra=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    dir="$root/build-asan"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_SANITIZE=address -DZELK_BUILD_BENCH=OFF) ;;
    tsan)    dir="$root/build-tsan"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_SANITIZE=thread -DZELK_BUILD_BENCH=OFF) ;;
    *) echo "usage: $0 [release|asan|tsan]" >&2; exit 2 ;;
esac

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
