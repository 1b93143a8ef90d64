# What the sanitizer builds leave out of "all". The ThreadSanitizer build runs only the tests
# that start threads (scripts/sanitize.sh tsan: the tests whose name says "Thread"), so it builds
# only the test programs that hold such a test, each from its sources that hold one (and those
# that hold no test at all: the helpers), and neither the VST3 module nor the standalone program
# unless one of those needs them.

# The target's own sources that hold a threaded test, and those that hold only other tests.
# Sources that hold no test at all (helpers) are in neither list.
function(zelk_threaded_test_sources target threaded_out unthreaded_out)
    zelk_split_sources(${target} own foreign)
    set(threaded "")
    set(unthreaded "")
    foreach(source IN LISTS own)
        file(STRINGS "${source}" tests REGEX "^[ \t]*TEST(_F|_P)?[ \t]*\\(")
        set(threaded_tests "${tests}")
        list(FILTER threaded_tests INCLUDE REGEX "\\([^)]*Thread")
        if(threaded_tests)
            list(APPEND threaded "${source}")
        elseif(tests)
            list(APPEND unthreaded "${source}")
        endif()
    endforeach()
    set(${threaded_out} "${threaded}" PARENT_SCOPE)
    set(${unthreaded_out} "${unthreaded}" PARENT_SCOPE)
endfunction()

function(zelk_sanitizer_build_targets)
    if(NOT ZELK_SANITIZE STREQUAL "thread")
        return()
    endif()
    zelk_compiled_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^ZelkTornavel_(VST3|Standalone)$")
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        elseif(type STREQUAL "EXECUTABLE" AND target MATCHES "^zelk_tests_")
            zelk_threaded_test_sources(${target} threaded unthreaded)
            if(NOT threaded)
                set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
            elseif(unthreaded)
                get_target_property(dir ${target} SOURCE_DIR)
                get_target_property(sources ${target} SOURCES)
                set(kept "")
                foreach(source IN LISTS sources)
                    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
                    if(NOT path IN_LIST unthreaded)
                        list(APPEND kept "${source}")
                    endif()
                endforeach()
                set_property(TARGET ${target} PROPERTY SOURCES "${kept}")
            endif()
        endif()
    endforeach()
endfunction()

# The AddressSanitizer build can take JUCE's compiled modules and plug-in wrappers from a release
# build folder (ZELK_JUCE_FROM, which scripts/build.sh sets) instead of compiling them a second
# time with the sanitizers: about a third of that build's time. Our own code is instrumented as
# before; allocations and frees made inside JUCE are still checked, since the sanitizer's runtime
# replaces malloc and new for the whole process. Both folders compile JUCE with the same
# definitions (the build types differ only in optimisation and debug information), and JUCE has
# no code that depends on a sanitizer. The ThreadSanitizer build compiles JUCE itself: it has to
# see the locks and atomics inside JUCE to tell a race from a handover.
set(ZELK_JUCE_FROM "" CACHE PATH
    "AddressSanitizer build: a release build folder whose compiled JUCE modules it links")

function(zelk_juce_from_release_build)
    if(NOT ZELK_SANITIZE STREQUAL "address" OR NOT ZELK_JUCE_FROM)
        return()
    endif()
    file(GLOB juce_sources "${JUCE_MODULES_DIR}/*/*.cpp")
    foreach(target IN ITEMS ZelkTornavel ZelkTornavel_VST3 ZelkTornavel_Standalone)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(binary_dir ${target} BINARY_DIR)
        file(RELATIVE_PATH folder "${PROJECT_BINARY_DIR}" "${binary_dir}")
        set(objects "")
        foreach(source IN LISTS juce_sources)
            set(object "${ZELK_JUCE_FROM}/${folder}/CMakeFiles/${target}.dir${source}.o")
            if(EXISTS "${object}")
                list(APPEND objects "${object}")
            endif()
        endforeach()
        if(NOT objects)
            message(FATAL_ERROR "ZELK_JUCE_FROM: no compiled JUCE module of ${target} in "
                                "${ZELK_JUCE_FROM}; build that release folder first (scripts/build.sh)")
        endif()
        target_sources(${target} PRIVATE ${objects})
    endforeach()
    # Not compiled here: the objects above stand in for them.
    set_property(SOURCE ${juce_sources} TARGET_DIRECTORY ZelkTornavel PROPERTY HEADER_FILE_ONLY ON)
endfunction()
