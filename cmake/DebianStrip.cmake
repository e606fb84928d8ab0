# Run by CPack once it has installed the packages' files into its staging
# folder (CPACK_PRE_BUILD_SCRIPTS): strips every ELF file as Debian's dh_strip
# does. Libraries keep the symbols others link against, programs keep none, and
# both lose the compiler's .comment and .note sections. The packages carry no
# debug information; the sherpa-onnx libraries come unstripped from npm.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    set(how --remove-section=.comment --remove-section=.note)
    if(file MATCHES "\\.so(\\.[0-9]+)*$")
        list(APPEND how --strip-unneeded)
    endif()
    execute_process(COMMAND "${CPACK_ORVALO_STRIP}" ${how} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
