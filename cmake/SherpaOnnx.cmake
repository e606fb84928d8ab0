# sherpa-onnx shared libraries, unpacked into third_party/ by scripts/setup.sh.
set(ORVALO_SHERPA_ONNX_DIR ${CMAKE_SOURCE_DIR}/third_party/sherpa-onnx CACHE PATH
    "Folder holding lib/libsherpa-onnx-c-api.so and lib/libonnxruntime.so")
find_library(SHERPA_ONNX_C_API_LIBRARY sherpa-onnx-c-api
    PATHS ${ORVALO_SHERPA_ONNX_DIR}/lib NO_DEFAULT_PATH)
find_library(ONNXRUNTIME_LIBRARY onnxruntime
    PATHS ${ORVALO_SHERPA_ONNX_DIR}/lib NO_DEFAULT_PATH)
if(NOT SHERPA_ONNX_C_API_LIBRARY OR NOT ONNXRUNTIME_LIBRARY)
    message(FATAL_ERROR "sherpa-onnx libraries not found in ${ORVALO_SHERPA_ONNX_DIR}/lib; "
                        "run scripts/setup.sh")
endif()
add_library(sherpa_onnx::c_api SHARED IMPORTED)
set_target_properties(sherpa_onnx::c_api PROPERTIES
    IMPORTED_LOCATION ${SHERPA_ONNX_C_API_LIBRARY}
    IMPORTED_NO_SONAME ON
    INTERFACE_LINK_LIBRARIES ${ONNXRUNTIME_LIBRARY})
