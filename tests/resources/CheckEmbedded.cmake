# cmake -DBINARY=<deliverable> -P CheckEmbedded.cmake: fails unless the three font licences are in it.
foreach(marker IN ITEMS "The Saira Project Authors" "Apache License" "The M[+] FONTS Project Authors")
    file(STRINGS "${BINARY}" found LIMIT_COUNT 1 REGEX "${marker}")
    if(NOT found)
        message(FATAL_ERROR "${BINARY} does not embed the font licence text \"${marker}\"")
    endif()
endforeach()
