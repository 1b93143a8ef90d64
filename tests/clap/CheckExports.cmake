# cmake -DMODULE=<file> -P CheckExports.cmake: fails unless clap_entry is the module's only
# exported symbol.
find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "clap_entry")
    message(FATAL_ERROR "exported: ${names}")
endif()
message(STATUS "exported: ${names}")
