# Warnings are errors in our own sources: every target of the project compiles its own files
# with JUCE's recommended warnings and -Werror, while JUCE's module sources (compiled inside the
# same targets by juce_add_plugin), the VST3 SDK's files and generated code keep their warnings
# as warnings. Turn it off for a compiler newer than the one CI uses: -DZELK_WARNINGS_AS_ERRORS=OFF.

option(ZELK_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" ON)

function(zelk_own_sources_strict target)
    zelk_split_sources(${target} own foreign)
    if(own)
        # The test hosts that link no JUCE get JUCE's warning set too.
        target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
        # On the target, not on each source: a unity build leaves sources with options of their
        # own out of its batches. The others (JUCE's, the SDK's, generated) keep warnings.
        target_compile_options(${target} PRIVATE -Werror)
        if(foreign)
            set_property(SOURCE ${foreign} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
        endif()
    endif()
endfunction()

function(zelk_strict_warnings)
    if(NOT ZELK_WARNINGS_AS_ERRORS)
        return()
    endif()
    zelk_compiled_targets(targets)
    foreach(target IN LISTS targets)
        zelk_own_sources_strict(${target})
    endforeach()
endfunction()
