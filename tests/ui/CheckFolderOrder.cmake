# cmake -DSOURCE_DIR=<repository> -P CheckFolderOrder.cmake: fails when a file of one of ui/'s
# folders includes a file of a folder after its own in the order below: the rasteriser knows
# nothing of what draws with it, the widgets nothing of the picture, the picture nothing of the
# views.
cmake_minimum_required(VERSION 3.22)
set(order raster widgets scene views)
foreach(folder IN LISTS order)
    list(FIND order ${folder} rank)
    file(GLOB sources "${SOURCE_DIR}/ui/${folder}/*.h" "${SOURCE_DIR}/ui/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"ui/")
        foreach(line IN LISTS includes)
            if(NOT line MATCHES "\"ui/([a-z]+)/")
                message(FATAL_ERROR "${source} includes a file outside ui/'s folders: ${line}")
            endif()
            list(FIND order ${CMAKE_MATCH_1} included)
            if(included EQUAL -1 OR included GREATER rank)
                message(FATAL_ERROR "${source} (ui/${folder}) includes a later folder: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()
