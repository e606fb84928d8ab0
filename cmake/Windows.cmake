# The Windows build, cross-compiled with MinGW-w64 (cmake/MinGW-w64.cmake) by
# scripts/build-windows.sh: orvalo_team.exe with its resources, the stand-in UI
# engine it is tested with, orvalo-asr-worker.exe, and the tests, which CTest
# runs under Wine.
# Qt for Windows is not available here, so nothing below needs Qt.
enable_language(C RC)

# Everything links the MinGW runtime statically: the programs then run with
# nothing beside them but our own libraries.
add_link_options(-static)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# Tests run through Wine with a prefix of their own inside this build folder.
set(ORVALO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

include(cmake/SherpaOnnxWindows.cmake)

# The UI engine library orvalo_team links at load time: here the stand-in.
add_subdirectory(tests/windows/StandInEngine)
add_subdirectory(host/windows)

# orvalo-asr-worker.exe: the recogniser worker from the same sources as on
# Linux, with the few Qt-free core files it needs.
add_executable(orvalo-asr-worker
    app/OvASR/worker/main.cpp
    app/OvASR/worker/WorkerCommandLoop.cpp
    app/OvASR/FrameBuffer.cpp
    app/OvASR/SherpaOnnxRecognizer.cpp
    app/OvASR/SherpaOnnxVad.cpp
    app/OvASR/SherpaOnnxVersion.cpp
    app/OvASR/WorkerError.cpp
    app/OvASR/WorkerProtocol.cpp
    app/Languages/Languages.cpp
    app/Support/Exception.cpp
    app/Support/Log.cpp
)
target_include_directories(orvalo-asr-worker PRIVATE app)
target_link_libraries(orvalo-asr-worker PRIVATE sherpa_onnx_win::c_api)
orvalo_warnings(orvalo-asr-worker)

enable_testing()
add_subdirectory(tests/windows)
