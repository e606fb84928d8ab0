// The recogniser under Wine with the Windows build of sherpa-onnx: the same
// model and sounds give the texts the Linux build gives (the shared fixture).

#include "OvASR/RecordedTexts.h"
#include "OvASR/SherpaOnnxRecognizer.h"
#include "OvASR/SherpaOnnxVersion.h"
#include "OvASR/TestAudio.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orvalo {
namespace {

std::filesystem::path testFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

OvSherpaOnnxASRConfig modelConfig(const std::filesystem::path& folder) {
    return {"en", (folder / "base-encoder.int8.onnx").string(), (folder / "base-decoder.int8.onnx").string(),
            (folder / "base-tokens.txt").string()};
}

TEST(WindowsRecognizer, LoadsTheWindowsLibrariesOfTheRequiredVersion) {
    EXPECT_EQ(SherpaOnnxVersion::loaded(), SherpaOnnxVersion::kRequired);
}

TEST(WindowsRecognizer, DecodesTheTestSoundsToTheTextsOfTheLinuxBuild) {
    const auto expected = test::recordedTexts(testFolder() / "tiny-whisper-texts.txt");
    ASSERT_EQ(expected.size(), 2u) << "tiny-whisper-texts.txt";
    SherpaOnnxRecognizer recognizer;
    recognizer.initialize(modelConfig(testFolder() / "tiny-whisper"));
    EXPECT_EQ(recognizer.decode(test::vowelA()), expected.at("vowelA"));
    EXPECT_EQ(recognizer.decode(test::vowelI()), expected.at("vowelI"));
    recognizer.dispose();
}

// As on Linux, the library ends its process on a damaged model (an exception
// it does not catch): the reason the recogniser runs in a worker process.
TEST(WindowsRecognizer, DamagedModelEndsTheProcessAsOnLinux) {
    // The status of a process ended by a C++ exception nobody caught.
    constexpr DWORD kUncaughtCppException = 0xE06D7363;
    const std::filesystem::path damaged = std::filesystem::temp_directory_path() / "orvalo-damaged-model";
    std::filesystem::remove_all(damaged);
    std::filesystem::copy(testFolder() / "tiny-whisper", damaged);
    const std::filesystem::path encoder = damaged / "base-encoder.int8.onnx";
    std::filesystem::resize_file(encoder, std::filesystem::file_size(encoder) / 2);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The child ends at once: no crash dialog, no debugger.
            ::SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
            SherpaOnnxRecognizer recognizer;
            recognizer.initialize(modelConfig(damaged));
        },
        [](int status) { return static_cast<DWORD>(status) == kUncaughtCppException; }, "");
    std::filesystem::remove_all(damaged);
}

} // namespace
} // namespace orvalo
