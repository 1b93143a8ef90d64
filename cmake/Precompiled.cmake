# Precompiled headers: the JUCE and standard headers are parsed once per build folder instead of
# once per source. The lowest layer of the shared code (cmake/Layers.cmake) compiles
# cmake/Precompiled.h; the layers above it and the CLAP adapter, built with the same flags, reuse
# it; the test programs reuse one compiled from
# cmake/PrecompiledTests.h by a program of its own with their flags; the benchmarks compile
# their own. JUCE's sources (its modules and plug-in wrappers), the VST3 SDK's and generated
# ones are compiled as they are. -Winvalid-pch: a header that no longer fits its users' flags
# fails the build (warnings are errors in our sources) instead of slowing it down unnoticed.

option(ZELK_PRECOMPILE_HEADERS "Precompile the JUCE and standard headers" ON)

# Sources that set macros of their own before they include JUCE.
set(ZELK_NO_PRECOMPILED_SOURCES "${PROJECT_SOURCE_DIR}/editor/WindowAtoms.cpp")

function(zelk_links target library out)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    set(${out} FALSE PARENT_SCOPE)
    if(libraries AND "${library}" IN_LIST libraries)
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Marks the sources of a target that must not take its precompiled header.
function(zelk_skip_precompiled target)
    zelk_split_sources(${target} own foreign)
    set_property(SOURCE ${foreign} ${ZELK_NO_PRECOMPILED_SOURCES} TARGET_DIRECTORY ${target}
        PROPERTY SKIP_PRECOMPILE_HEADERS ON) # set, not appended: "ON;ON" would not be true
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

function(zelk_reuse_precompiled target from)
    target_precompile_headers(${target} REUSE_FROM ${from})
    # CMake 3.25 finds a header reused from another folder only where that folder knows it
    # (otherwise: "Unable to resolve full path of PCH-header").
    get_target_property(from_dir ${from} BINARY_DIR)
    get_target_property(dir ${target} SOURCE_DIR)
    set_property(SOURCE "${from_dir}/CMakeFiles/${from}.dir/cmake_pch.hxx" DIRECTORY "${dir}"
        PROPERTY GENERATED ON)
endfunction()

# The test programs' header, compiled by an empty program linked as they are. Made before the
# tests' folders are read: a header reused from a target made after its users is not found.
function(zelk_precompiled_tests_header)
    if(NOT ZELK_PRECOMPILE_HEADERS OR NOT ZELK_BUILD_TESTS OR NOT TARGET ZelkTornavel)
        return()
    endif()
    find_package(GTest REQUIRED)
    set(holder_source "${PROJECT_BINARY_DIR}/zelk_precompiled_tests.cpp")
    file(CONFIGURE OUTPUT "${holder_source}"
        CONTENT "// Compiles the test programs' precompiled header.\nint main() { return 0; }\n")
    add_executable(zelk_precompiled_tests "${holder_source}")
    zelk_link_shared(zelk_precompiled_tests)
    target_link_libraries(zelk_precompiled_tests PRIVATE GTest::gtest)
    target_precompile_headers(zelk_precompiled_tests PRIVATE "${PROJECT_SOURCE_DIR}/cmake/PrecompiledTests.h")
endfunction()

function(zelk_precompiled_headers)
    if(NOT ZELK_PRECOMPILE_HEADERS OR NOT TARGET ZelkTornavel)
        return()
    endif()

    # The shared code itself compiles only JUCE's modules, as they are; its layers compile ours.
    get_property(layers GLOBAL PROPERTY ZELK_LAYER_TARGETS)
    list(GET layers 0 shared_holder)
    foreach(layer IN LISTS layers)
        if(layer STREQUAL shared_holder)
            target_precompile_headers(${layer} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/Precompiled.h")
        else()
            zelk_reuse_precompiled(${layer} ${shared_holder})
        endif()
        zelk_skip_precompiled(${layer})
    endforeach()

    set(tests_holder "")
    if(TARGET zelk_precompiled_tests)
        set(tests_holder zelk_precompiled_tests)
    endif()

    zelk_compiled_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        zelk_links(${target} ZelkTornavel shared)
        if(NOT shared OR target STREQUAL tests_holder
           OR target MATCHES "^ZelkTornavel_(VST3|Standalone|AU|AUv3|LV2|AAX|Unity|VST)$")
            continue() # no JUCE, or JUCE's own wrappers
        endif()
        zelk_split_sources(${target} own foreign)
        list(LENGTH own count)
        get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
        zelk_links(${target} GTest::gtest gtest)
        if(type MATCHES "^(SHARED|MODULE|STATIC)_LIBRARY$" AND visibility STREQUAL "hidden")
            zelk_reuse_precompiled(${target} ${shared_holder}) # the CLAP adapter
        elseif(type STREQUAL "EXECUTABLE" AND gtest AND tests_holder)
            zelk_reuse_precompiled(${target} ${tests_holder})
        elseif(type STREQUAL "EXECUTABLE" AND count GREATER 2)
            target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/Precompiled.h")
        else()
            continue() # a source or two of their own: a header of their own would cost more
        endif()
        zelk_skip_precompiled(${target})
    endforeach()
endfunction()
