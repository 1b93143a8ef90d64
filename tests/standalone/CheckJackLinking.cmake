# cmake -DSTANDALONE=<file> "-DPLUGINS=<file>|<file>" -P CheckJackLinking.cmake
# No deliverable needs libjack to load: the standalone program carries JUCE's JACK back-end,
# which opens libjack at run time, so it starts (and offers ALSA) on a machine without JACK;
# the plug-ins carry none of it.
find_program(READELF readelf REQUIRED)

function(check_needs_no_jack binary)
    execute_process(COMMAND "${READELF}" -d "${binary}"
        OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "readelf failed on ${binary}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
    if(needed STREQUAL "")
        message(FATAL_ERROR "${binary} lists no needed libraries: not a dynamic binary?")
    endif()
    if(needed MATCHES "libjack")
        message(FATAL_ERROR "${binary} needs libjack to start: ${needed}")
    endif()
endfunction()

# The name JUCE's back-end opens, as it stands in a binary that carries it.
function(carries_jack binary result)
    file(STRINGS "${binary}" names REGEX "^libjack\\.so")
    if(names STREQUAL "")
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

check_needs_no_jack("${STANDALONE}")
carries_jack("${STANDALONE}" standalone_jack)
if(NOT standalone_jack)
    message(FATAL_ERROR "${STANDALONE} has no JACK back-end")
endif()
message(STATUS "${STANDALONE}: opens libjack at run time")

string(REPLACE "|" ";" plugins "${PLUGINS}")
foreach(plugin IN LISTS plugins)
    check_needs_no_jack("${plugin}")
    carries_jack("${plugin}" plugin_jack)
    if(plugin_jack)
        message(FATAL_ERROR "${plugin} carries the JACK back-end")
    endif()
    message(STATUS "${plugin}: no JACK")
endforeach()
