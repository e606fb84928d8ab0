# Writes the Debian copyright file: HEADER (Orvalo's own licence, referring to
# /usr/share/common-licenses/GPL-3), then NOTICES, whose licence texts that
# Debian ships in /usr/share/common-licenses are replaced by a reference, as
# Debian asks. A licence's section is known by the start of its "### " heading;
# a later section of the same licence (its full text) is left out.
#   cmake -DHEADER=FILE -DNOTICES=FILE -DOUTPUT=FILE -P DebianCopyright.cmake
cmake_minimum_required(VERSION 3.25)
set(common_licences
    "Apache License 2.0=Apache-2.0"
    "GNU Lesser General Public License 3.0=LGPL-3")

# Sets ${result} to the /usr/share/common-licenses file the heading's licence
# is in, or to "".
function(common_licence_file heading result)
    foreach(entry IN LISTS common_licences)
        string(FIND "${entry}" "=" equals)
        string(SUBSTRING "${entry}" 0 ${equals} name)
        math(EXPR file_start "${equals} + 1")
        string(SUBSTRING "${entry}" ${file_start} -1 file)
        string(FIND "${heading}" "### ${name}" at)
        if(at EQUAL 0)
            set(${result} ${file} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()

file(READ ${HEADER} text)
file(READ ${NOTICES} rest)
set(referred)
while(NOT rest STREQUAL "")
    # The next section starts after the first line of this one.
    string(FIND "${rest}" "\n### " next)
    if(next EQUAL -1)
        set(section "${rest}")
        set(rest "")
    else()
        math(EXPR next "${next} + 1")
        string(SUBSTRING "${rest}" 0 ${next} section)
        string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    string(FIND "${section}" "\n" line_end)
    string(SUBSTRING "${section}" 0 ${line_end} heading)
    common_licence_file("${heading}" licence_file)
    if(licence_file STREQUAL "")
        string(APPEND text "${section}")
    elseif(NOT licence_file IN_LIST referred)
        string(APPEND text "${heading}\n\nOn Debian systems, the complete text of this licence can be found in\n"
                           "\"/usr/share/common-licenses/${licence_file}\".\n\n")
        list(APPEND referred ${licence_file})
    endif()
endwhile()
file(WRITE ${OUTPUT} "${text}")
