# Unity builds: each target compiles its own sources a batch at a time, several to one
# translation unit. With the precompiled header a source costs about three CPU-seconds before its
# first line (loading the header); a batch pays that once. JUCE's sources, the VST3 SDK's and
# generated ones are compiled as they are, and so are the sources listed below.

option(ZELK_UNITY_BUILD "Compile the project's own sources in batches (unity build)" ON)
set(ZELK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per translation unit in the unity build")

# Sources that set macros of their own before they include JUCE, or whose file-local names
# clash with a neighbour's. A clash shows as a "redefinition" or "shadows a global declaration"
# error in a unity_N source: name the two apart, or list one of them here.
set(ZELK_NO_UNITY_SOURCES
    "${PROJECT_SOURCE_DIR}/editor/WindowAtoms.cpp"
    "${PROJECT_SOURCE_DIR}/ui/views/PadPanel.cpp"
    "${PROJECT_SOURCE_DIR}/ui/widgets/IconKey.cpp"
    "${PROJECT_SOURCE_DIR}/ui/raster/CurveColumnsAvx2.cpp"
    "${PROJECT_SOURCE_DIR}/ui/views/RandomDock.cpp"
    "${PROJECT_SOURCE_DIR}/formats/clap/ClapInstance.cpp"
    "${PROJECT_SOURCE_DIR}/formats/clap/ClapTransport.cpp"
    "${PROJECT_SOURCE_DIR}/bench/ProcessBlockBench.cpp"
    "${PROJECT_SOURCE_DIR}/bench/SoundEngineBench.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/GlassVoiceTests.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/KnifeVoiceTests.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/MixerTests.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/SoundEngineTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/StepSequencerTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/StepTargetsTests.cpp"
    "${PROJECT_SOURCE_DIR}/tests/engine/RenderReferenceTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/ui/views/PadPanelTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/processor/LfoStageTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/processor/MidiInputTests.cpp"
    "${PROJECT_SOURCE_DIR}/tests/processor/PresetRulesTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/processor/ProcessorCoreTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/processor/UserFilesTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/ui/raster/DeviceBlitTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/ui/scene/SceneRenderTest.cpp")

function(zelk_unity_builds)
    if(NOT ZELK_UNITY_BUILD)
        return()
    endif()
    # JUCE's module sources reach the shared code through its modules' interfaces, not its
    # list of sources.
    file(GLOB juce_sources "${JUCE_MODULES_DIR}/*/*.cpp")
    zelk_compiled_targets(targets)
    foreach(target IN LISTS targets)
        if(target MATCHES "^ZelkTornavel_(VST3|Standalone|AU|AUv3|LV2|AAX|Unity|VST)$")
            continue() # JUCE's own wrappers
        endif()
        zelk_split_sources(${target} own foreign)
        list(LENGTH own count)
        if(count LESS 2)
            continue()
        endif()
        # A type of a file's own (anonymous namespace) as a base is no fault in a source that
        # a unity source includes: GCC's warning is meant for headers.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ZELK_UNITY_BATCH_SIZE})

        # Set, not appended: a source that two targets of one folder share would read "ON;ON".
        set_property(SOURCE ${foreign} ${juce_sources} ${ZELK_NO_UNITY_SOURCES} TARGET_DIRECTORY ${target}
            PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()
