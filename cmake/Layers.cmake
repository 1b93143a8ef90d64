# One target per layer, each linking only the one below it, so what a layer may use flows upward
# and never down:
#
#   zelk_params      params/                       the parameter model, no JUCE (a static library)
#   zelk_engine      engine/                       the sound
#   zelk_processor   model/, factory/, pad/,       the plug-in, its presets and the pad engine, on
#                    processor/                    the parameter rows and the outside readers
#   zelk_editor      ui/, editor/                  the views and the window that hosts them
#   ZelkTornavel     formats/                      JUCE's modules, compiled once, and every layer's
#                                                  objects: the one static library the
#                                                  deliverables, the tests and the benchmarks link
#
# The layers above the model are object libraries compiled with the JUCE headers and definitions
# of the shared code (as zelk_link_shared gives them to its users), so JUCE's modules are still
# compiled once, in ZelkTornavel. The shared code takes their objects as sources, not as linked
# libraries: it takes none of their usage requirements, and their reading its properties is no
# self reference. An include the wrong way through the layers fails the build before any layer
# compiles (cmake/CheckLayers.cmake, target zelk_layer_check), and the compiler refuses it too: a
# layer finds the repository's folders not from the repository's root but from include folders
# that hold only its own (build/layers/<target>/, links to them), and it passes that folder on to
# the layers above it. So a layer sees its own folders and those below it, never one above.

# The layer targets above the model, lowest first: the shared code takes their objects
# (formats/CMakeLists.txt); cmake/Precompiled.cmake gives the lowest the precompiled header the
# others reuse.
set_property(GLOBAL PROPERTY ZELK_LAYER_TARGETS "")

# zelk_layer_folders(<target> <folder>...): the target's include folder of links to those folders
# of the repository, passed on to whatever links the target.
function(zelk_layer_folders target)
    set(root "${PROJECT_BINARY_DIR}/layers/${target}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# The repository's root as a regular expression: the layers leave it out of the shared code's
# include folders.
set(ZELK_SOURCE_ROOT_PATTERN "${PROJECT_SOURCE_DIR}")
foreach(special IN ITEMS . + * ? ^ "$" "(" ")" "[" "]" "|")
    string(REPLACE "${special}" "\\${special}" ZELK_SOURCE_ROOT_PATTERN "${ZELK_SOURCE_ROOT_PATTERN}")
endforeach()

# zelk_add_layer(<target> BELOW <layer below> FOLDERS <folder>...): the layer made of every .cpp
# in those folders of the repository (their subfolders included).
function(zelk_add_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BELOW" "FOLDERS")
    set(patterns "")
    foreach(folder IN LISTS arg_FOLDERS)
        list(APPEND patterns "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})

    add_library(${target} OBJECT ${sources})
    target_link_libraries(${target} PUBLIC ${arg_BELOW})
    zelk_layer_folders(${target} ${arg_FOLDERS})

    # Compiled as the shared code compiles its own: the same headers (but for the repository's
    # root), definitions, optimisation, position-independent code and hidden symbols (it ends up
    # in the plug-in modules).
    target_include_directories(${target} PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:ZelkTornavel,INCLUDE_DIRECTORIES>,EXCLUDE,^${ZELK_SOURCE_ROOT_PATTERN}/?$>")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZelkTornavel,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    add_dependencies(${target} zelk_layer_check)
    set_property(GLOBAL APPEND PROPERTY ZELK_LAYER_TARGETS ${target})
endfunction()
