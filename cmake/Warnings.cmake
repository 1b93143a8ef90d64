# Warnings are errors in our own sources: every target of the project compiles its own files
# with JUCE's recommended warnings and -Werror, while JUCE's module sources (compiled inside the
# same targets by juce_add_plugin), the VST3 SDK's files and generated code keep their warnings
# as warnings. Turn it off for a compiler newer than the one CI uses: -DZELK_WARNINGS_AS_ERRORS=OFF.

option(ZELK_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" ON)

function(zelk_own_sources_strict target)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
        return()
    endif()
    set(own "")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
            continue() # $<TARGET_OBJECTS:...>: marked on the target that compiles them
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
        if(inside AND NOT generated AND path MATCHES "\\.(c|cc|cpp|cxx)$")
            list(APPEND own "${path}")
        endif()
    endforeach()
    if(own)
        # The test hosts that link no JUCE get JUCE's warning set too.
        target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
        set_property(SOURCE ${own} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
    endif()
endfunction()

# Every target defined under a directory, the directory's subdirectories included.
function(zelk_targets_under dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        zelk_targets_under("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zelk_strict_warnings)
    if(NOT ZELK_WARNINGS_AS_ERRORS)
        return()
    endif()
    zelk_targets_under("${PROJECT_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            zelk_own_sources_strict(${target})
        endif()
    endforeach()
endfunction()
