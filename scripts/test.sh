#!/usr/bin/env bash
# Builds everything and runs every test: scripts/test.sh
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh" || exit $?
"$root/scripts/build.sh" release || exit $?
status=0
keep_talking tests ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
say_why_skipped "$root/build"
((status == 0)) \
    || fail "some tests failed (listed above)" \
            "run one again alone: ctest --test-dir build -R '<name>' --output-on-failure"
