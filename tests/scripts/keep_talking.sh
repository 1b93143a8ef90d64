#!/usr/bin/env bash
# The long steps' running commentary (scripts/common.sh): a build or a test run that goes quiet
# says what is still at work, naming ninja's running edge or ctest's running test, and says
# nothing extra while output flows; the command's output and status pass through untouched.
# Then the list of skipped tests with the reason each one's output gives. The interval is cut to
# one second here; the commands stand in for ninja and ctest, apart from a real ctest run of
# tests made for it.
#   keep_talking.sh <scripts folder>
scripts="$1"
. "$scripts/common.sh"
trap - ERR
set +e

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
check() { # check <what> <condition...>
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
heartbeats() { grep -c "still at work" <<< "$1"; }
talk_every=1

# A build whose last edge compiles for three seconds without a word, then fails.
mkdir "$dir/bin"
cat > "$dir/bin/ninja" <<'NINJA'
#!/bin/bash
echo "[1/2] Building CXX object CMakeFiles/Foo.dir/small.cpp.o"
bash -c 'sleep 3; :' c++ -O2 -o CMakeFiles/Foo.dir/Unity/unity_0_cxx.cxx.o -c Unity/unity_0_cxx.cxx
echo "[2/2] Linking CXX executable foo"
echo "ld: undefined reference to 'main'"
exit 3
NINJA
chmod +x "$dir/bin/ninja"
out="$(keep_talking "the build" "$dir/bin/ninja" 2>&1)"
status=$?
echo "$out"
check "a build quiet for 3 s says it is still at work" test "$(heartbeats "$out")" -ge 1
check "naming the file ninja compiles, its target and how long it has" \
    grep -qE "the build: still at work after [0-9]+ s: compiling unity_0_cxx\.cxx of Foo \([0-9]+ s\)" <<< "$out"
check "the build's status comes through" test "$status" -eq 3
check "its output comes through whole and in order" \
    test "$(grep -v "still at work" <<< "$out")" = "$(printf '%s\n' "[1/2] Building CXX object CMakeFiles/Foo.dir/small.cpp.o" \
        "[2/2] Linking CXX executable foo" "ld: undefined reference to 'main'")"

# --quiet keeps the output back but not the commentary.
out="$(keep_talking --quiet "configuring" bash -c 'echo hidden; sleep 2.5' 2>&1)"
check "--quiet holds the command's output back" test -z "$(grep hidden <<< "$out")"
check "--quiet still says it is at work" test "$(heartbeats "$out")" -ge 1

# Output that keeps flowing: no commentary.
talk_every=2
out="$(keep_talking "the build" bash -c 'for i in $(seq 15); do echo "[$i/15] Building"; sleep 0.2; done' 2>&1)"
check "output every 0.2 s gets no commentary" test "$(heartbeats "$out")" -eq 0 -a "$(wc -l <<< "$out")" -eq 15
talk_every=1

# A test run whose last test is quiet for three seconds.
out="$(keep_talking tests bash -c 'echo "    Start  7: Fast.One"; echo "    Start 12: Standalone.EndToEnd"
    echo "1/2 Test  #7: Fast.One .........   Passed    0.01 sec"; sleep 3
    echo "2/2 Test #12: Standalone.EndToEnd ......   Passed    3.00 sec"' 2>&1)"
echo "$out"
check "a quiet test run names the test still running" \
    grep -qE "tests: still at work after [0-9]+ s: Standalone\.EndToEnd \([0-9]+ s\)$" <<< "$out"
check "and not the one that finished" test -z "$(grep "still at work.*Fast.One" <<< "$out")"

# A real ctest run with skipped tests: a GoogleTest skip, a script's skip by status 77.
mkdir "$dir/tests"
cat > "$dir/tests/CTestTestfile.cmake" <<'CTEST'
add_test(Pixels.WideRows "sh" "-c" "echo '[ RUN      ] Pixels.WideRows'; echo 'PixelRowsTest.cpp:127: Skipped'; echo 'this processor has no AVX2'; echo; echo '[  SKIPPED ] Pixels.WideRows (0 ms)'")
set_tests_properties(Pixels.WideRows PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(Window.Shortcuts "sh" "-c" "echo 'starting the virtual display'; echo 'xdotool is not installed' >&2; exit 77")
set_tests_properties(Window.Shortcuts PROPERTIES SKIP_RETURN_CODE 77)
add_test(Sound.Plays "true")
add_test(Sound.Breaks "false")
CTEST
if command -v ctest > /dev/null; then
    out="$(keep_talking tests ctest --test-dir "$dir/tests" 2>&1; echo "status $?"; say_why_skipped "$dir/tests" 2>&1)"
    echo "$out"
    check "a failed test run's status comes through" grep -qx "status 8" <<< "$out"
    check "the skips are counted" grep -q "2 tests skipped, and why:" <<< "$out"
    check "a GoogleTest skip comes with its message" grep -qx "keep_talking:   Pixels.WideRows: this processor has no AVX2" <<< "$out"
    check "a script's skip comes with its last line" grep -qx "keep_talking:   Window.Shortcuts: xdotool is not installed" <<< "$out"
    check "neither a passed nor a failed test is listed" test -z "$(grep -E "^keep_talking:   Sound\." <<< "$out")"
else
    echo "ctest is not installed: the skipped tests' reasons are not tried"
fi

echo "$failures failures"
[ "$failures" -eq 0 ]
