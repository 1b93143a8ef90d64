# The test programs' own code is compiled for a quick build rather than for speed: what they
# render, time and hammer runs in the shared code, which keeps its build's optimisation. -O1 in
# the release build; -O0 in the sanitizer builds, whose instrumentation costs the most at higher
# levels. The test programs' precompiled header follows them (it only fits sources compiled at
# its own level).
set(ZELK_TEST_CODE_OPTIMISATION "" CACHE STRING
    "Optimisation of the test programs' own code: empty for -O1 (-O0 in sanitizer builds)")

function(zelk_test_code_flags)
    set(level "${ZELK_TEST_CODE_OPTIMISATION}")
    if(NOT level AND ZELK_SANITIZE)
        set(level -O0)
    elseif(NOT level)
        set(level -O1)
    endif()
    set(tests_dir "${PROJECT_SOURCE_DIR}/tests")
    zelk_compiled_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(dir ${target} SOURCE_DIR)
        cmake_path(IS_PREFIX tests_dir "${dir}" NORMALIZE in_tests)
        if(in_tests OR target STREQUAL "zelk_precompiled_tests")
            target_compile_options(${target} PRIVATE ${level})
        endif()
    endforeach()
endfunction()
