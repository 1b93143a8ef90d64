#!/usr/bin/env bash
# Builds everything and runs every test: scripts/test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" --timeout 600
