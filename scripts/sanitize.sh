#!/usr/bin/env bash
# Builds the tests a second time with a sanitizer and runs them: scripts/sanitize.sh asan|tsan
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer (build-asan): every test
#   tsan  ThreadSanitizer (build-tsan): the tests that run more than one thread, selected by
#         name: such a test says "Thread" in its name (the "threads" label's suites do too)
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-}"
suppressions="$root/scripts/sanitizers"

"$root/scripts/setup.sh" || exit $?

case "$kind" in
    asan)
        "$root/scripts/build.sh" asan || exit $?
        export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=1"
        export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        status=0
        keep_talking tests ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$(nproc)" --timeout 1200 \
            || status=$?
        say_why_skipped "$root/build-asan"
        ((status == 0)) \
            || fail "some tests failed under AddressSanitizer + UndefinedBehaviorSanitizer (their reports above)" \
                    "run one again alone: ctest --test-dir build-asan -R '<name>' --output-on-failure"
        ;;
    tsan)
        "$root/scripts/build.sh" tsan || exit $?
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"
        status=0
        keep_talking tests ctest --test-dir "$root/build-tsan" --tests-regex 'Thread' --no-tests=error \
            --output-on-failure --parallel "$(nproc)" --timeout 1200 || status=$?
        say_why_skipped "$root/build-tsan"
        ((status == 0)) \
            || fail "some threaded tests failed under ThreadSanitizer (their reports above)" \
                    "run one again alone: ctest --test-dir build-tsan -R '<name>' --output-on-failure"
        ;;
    *)
        fail "unknown sanitizer build \"$kind\"" "usage: scripts/sanitize.sh asan|tsan"
        ;;
esac
