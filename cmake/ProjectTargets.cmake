# Helpers for the build rules that apply to our own code wherever it is compiled: which targets
# the project defines, and which of a target's sources are ours.

# Splits a target's C and C++ sources into ours and the rest (JUCE's, the VST3 SDK's, generated
# ones), as absolute paths.
function(zelk_split_sources target own_out foreign_out)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(own "")
    set(foreign "")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
            continue() # $<TARGET_OBJECTS:...>: handled on the target that compiles them
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
        if(inside AND NOT generated)
            list(APPEND own "${path}")
        else()
            list(APPEND foreign "${path}")
        endif()
    endforeach()
    set(${own_out} "${own}" PARENT_SCOPE)
    set(${foreign_out} "${foreign}" PARENT_SCOPE)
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

# Every target of the project that compiles sources.
function(zelk_compiled_targets out)
    zelk_targets_under("${PROJECT_SOURCE_DIR}" all)
    set(compiled "")
    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()
