# cmake -DOUTPUT=<file> -DINPUTS=<file>|<file>|... -P JoinLines.cmake
# Writes the non-empty lines of the inputs, in order, into OUTPUT (rewritten
# only when it changes). Joins moc's per-library lists of JSON files.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(lines "")
foreach(input IN LISTS inputs)
    file(STRINGS "${input}" input_lines)
    foreach(line IN LISTS input_lines)
        if(NOT line STREQUAL "")
            string(APPEND lines "${line}\n")
        endif()
    endforeach()
endforeach()
file(WRITE "${OUTPUT}.new" "${lines}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
