# sherpa-onnx for Windows: the DLLs of the npm package sherpa-onnx-win-x64
# (unpacked by scripts/setup.sh), an import library made from the C API DLL's
# exports with gendef and dlltool, and the DLLs copied beside our programs.
set(ORVALO_SHERPA_ONNX_WIN_DIR ${CMAKE_SOURCE_DIR}/third_party/sherpa-onnx-win-x64 CACHE PATH
    "Folder holding lib/sherpa-onnx-c-api.dll and lib/onnxruntime.dll")
set(sherpa_win_dlls sherpa-onnx-c-api.dll onnxruntime.dll onnxruntime_providers_shared.dll)
foreach(dll IN LISTS sherpa_win_dlls)
    if(NOT EXISTS ${ORVALO_SHERPA_ONNX_WIN_DIR}/lib/${dll})
        message(FATAL_ERROR "${dll} not found in ${ORVALO_SHERPA_ONNX_WIN_DIR}/lib; run scripts/setup.sh")
    endif()
    configure_file(${ORVALO_SHERPA_ONNX_WIN_DIR}/lib/${dll} ${CMAKE_BINARY_DIR}/bin/${dll} COPYONLY)
endforeach()

find_program(GENDEF gendef REQUIRED)
find_program(MINGW_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
set(sherpa_def ${CMAKE_BINARY_DIR}/sherpa-onnx/sherpa-onnx-c-api.def)
set(sherpa_import ${CMAKE_BINARY_DIR}/sherpa-onnx/libsherpa-onnx-c-api.dll.a)
set(sherpa_dll ${ORVALO_SHERPA_ONNX_WIN_DIR}/lib/sherpa-onnx-c-api.dll)
if(NOT EXISTS ${sherpa_import} OR ${sherpa_dll} IS_NEWER_THAN ${sherpa_import})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sherpa-onnx)
    # gendef reports every type it cannot name; only its exit status matters.
    execute_process(COMMAND ${GENDEF} - ${sherpa_dll} OUTPUT_FILE ${sherpa_def} ERROR_VARIABLE gendef_messages
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${MINGW_DLLTOOL} -d ${sherpa_def} -D sherpa-onnx-c-api.dll -l ${sherpa_import}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
add_library(sherpa_onnx_win::c_api SHARED IMPORTED)
set_target_properties(sherpa_onnx_win::c_api PROPERTIES
    IMPORTED_IMPLIB ${sherpa_import}
    IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/bin/sherpa-onnx-c-api.dll)
