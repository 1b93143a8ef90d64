# cmake -DSOURCE_DIR=<repository> -P CheckPlainHeaders.cmake: fails when the engine headers the
# views include (the display block and the filter snapshot) include anything but the standard
# library and each other, so a view never compiles the engine's internals.
cmake_minimum_required(VERSION 3.22)
set(plain engine/EngineDisplay.h engine/FilterSnapshot.h)
foreach(header IN LISTS plain)
    file(STRINGS "${SOURCE_DIR}/${header}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "#[ \t]*include[ \t]*<([a-z_]+)>")
            continue() # a standard library header
        endif()
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"" AND CMAKE_MATCH_1 IN_LIST plain)
            continue()
        endif()
        message(FATAL_ERROR "${header} includes more than plain data: ${line}")
    endforeach()
endforeach()
