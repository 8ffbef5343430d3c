# Refuses an id defined twice; the build runs it before the platform library:
#   cmake -DHEADERS=<id headers> -DTABLES=<string tables> [-DSTAMP=<file>] -P CheckIds.cmake
# The lists are separated by '|' (or ';').
# In each header, every "ID... = value" (decimal or 0x hex) needs a name and a value of its own;
# command ids and string ids are separate headers, so one number may be both. Across the string
# tables of the language resource file, each line's number needs to be its own.
cmake_minimum_required(VERSION 3.20)

set(failures "")
string(REPLACE "|" ";" HEADERS "${HEADERS}")
string(REPLACE "|" ";" TABLES "${TABLES}")

function(check_header header)
    file(READ "${header}" body)
    string(REGEX MATCHALL "[^A-Za-z0-9_]ID[A-Z0-9_]*[ \t]*=[ \t]*(0[xX][0-9A-Fa-f]+|[0-9]+)" entries "${body}")
    if(NOT entries)
        set(failures ${failures} "${header}: no ids found" PARENT_SCOPE)
        return()
    endif()
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "(ID[A-Z0-9_]*)[ \t]*=[ \t]*(.+)$" _ "${entry}")
        set(name "${CMAKE_MATCH_1}")
        math(EXPR value "${CMAKE_MATCH_2}")
        if(DEFINED name_${name})
            list(APPEND failures "${header}: ${name} is defined twice")
        endif()
        if(DEFINED value_${value})
            list(APPEND failures "${header}: ${value_${value}} and ${name} are both ${value}: an id is defined twice")
        endif()
        set(name_${name} 1)
        set(value_${value} ${name})
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

foreach(header IN LISTS HEADERS)
    check_header("${header}")
endforeach()

foreach(table IN LISTS TABLES)
    file(STRINGS "${table}" lines REGEX "^[0-9]+\t")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^[0-9]+" number "${line}")
        if(DEFINED text_${number})
            list(APPEND failures "${table}: string ${number} is defined twice (also in ${text_${number}})")
        endif()
        set(text_${number} "${table}")
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" message)
    message(FATAL_ERROR "${message}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
