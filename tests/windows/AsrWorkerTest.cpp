// orvalo-asr-worker.exe under Wine with the Windows build of sherpa-onnx: the
// same model and sounds give the texts the Linux build gives (the shared
// fixture), and a damaged model ends the worker, not its owner.

#include "OvASR/RecordedTexts.h"
#include "OvASR/SherpaOnnxVersion.h"
#include "OvASR/TestAudio.h"
#include "support/TestPrograms.h"
#include "support/WorkerProcess.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orvalo::test {
namespace {

// The fields of the configuration are, in order: the language and the encoder, decoder and token
// files of a model folder.
OvSherpaOnnxASRConfig modelConfig(const std::filesystem::path& folder) {
    return {"en", (folder / "base-encoder.int8.onnx").string(), (folder / "base-decoder.int8.onnx").string(),
            (folder / "base-tokens.txt").string()};
}

// Throws instead of failing softly, so that a worker that ended or answered out of turn stops the
// test before std::get reads the wrong alternative.
WorkerResult ask(WorkerProcess& worker, std::int64_t id, CommandMessage message) {
    worker.send(WorkerRequest{id, std::move(message)});
    const auto answer = worker.receive();
    if (!answer || !std::holds_alternative<WorkerResponse>(*answer))
        throw std::runtime_error("the worker gave no response to request " + std::to_string(id));
    const auto& response = std::get<WorkerResponse>(*answer);
    // The worker has to echo the id of the request it is answering.
    EXPECT_EQ(response.id, id);
    return response.result;
}

// The first message from a new worker must be a handshake that reports the required sherpa-onnx
// version and no error.
void expectReady(WorkerProcess& worker) {
    const auto hello = worker.receive();
    ASSERT_TRUE(hello && std::holds_alternative<WorkerHandshake>(*hello));
    EXPECT_EQ(std::get<WorkerHandshake>(*hello).sherpaOnnxVersion, std::string(SherpaOnnxVersion::kRequired));
    EXPECT_EQ(std::get<WorkerHandshake>(*hello).error, "");
}

TEST(AsrWorkerTest, RecognisesTheTestSoundsAsTheLinuxBuildDoesAndEndsOnShutdown) {
    const auto expected = recordedTexts(testFolder() / "tiny-whisper-texts.txt");
    // The shared fixture has to hold exactly the two texts used below, keyed "vowelA" and
    // "vowelI".
    ASSERT_EQ(expected.size(), 2u) << "tiny-whisper-texts.txt";
    WorkerProcess worker;
    expectReady(worker);

    // A successful initialize answers with an empty monostate result.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        ask(worker, 1, {IsolateCommand::initialize, modelConfig(testFolder() / "tiny-whisper")})));
    // The samples are passed at 16000 Hz.
    EXPECT_EQ(std::get<std::string>(ask(worker, 2, {IsolateCommand::recognize, OvRecognizeInput{vowelA(), 16000}})),
              expected.at("vowelA"));
    EXPECT_EQ(std::get<std::string>(ask(worker, 3, {IsolateCommand::recognize, OvRecognizeInput{vowelI(), 16000}})),
              expected.at("vowelI"));
    // The worker's tts answers with 16 silent samples.
    EXPECT_EQ(std::get<OvRecognizeInput>(ask(worker, 4, {IsolateCommand::tts, std::string("Dzień dobry")})).samples,
              std::vector<float>(16, 0.0f));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ask(worker, 5, {IsolateCommand::dispose, std::monostate{}})));
    // After dispose, recognize gets an error result instead of ending the worker.
    const auto afterDispose = ask(worker, 6, {IsolateCommand::recognize, OvRecognizeInput{vowelA(), 16000}});
    ASSERT_TRUE(std::holds_alternative<WorkerError>(afterDispose));
    EXPECT_EQ(std::get<WorkerError>(afterDispose).toString(),
              "Exception: SherpaOnnxASR has no recognizer (not initialized or disposed)");

    worker.send(WorkerShutdown{});
    // After shutdown, receive finds no more messages and the worker exits with status 0.
    EXPECT_FALSE(worker.receive());
    EXPECT_EQ(worker.exitStatus(), 0u);
}

TEST(AsrWorkerTest, DamagedModelEndsTheWorkerWithALineSayingWhy) {
    // The status of a process ended by a C++ exception nobody caught: the
    // library throws from inside its C interface, as it ends the worker on Linux.
    constexpr DWORD kUncaughtCppException = 0xE06D7363;
    const std::filesystem::path damaged = std::filesystem::temp_directory_path() / "orvalo-damaged-model";
    // Clears anything left over from an earlier run so that the copy starts from a fresh folder.
    std::filesystem::remove_all(damaged);
    std::filesystem::copy(testFolder() / "tiny-whisper", damaged);
    const std::filesystem::path encoder = damaged / "base-encoder.int8.onnx";
    // Halving the encoder file truncates the model, which makes initialize fail inside the
    // library.
    std::filesystem::resize_file(encoder, std::filesystem::file_size(encoder) / 2);

    WorkerProcess worker;
    expectReady(worker);
    worker.send(WorkerRequest{1, {IsolateCommand::initialize, modelConfig(damaged)}});
    // The worker ends without sending any response, not even an error.
    EXPECT_FALSE(worker.receive()) << "no answer: the worker ended";
    EXPECT_EQ(worker.exitStatus(), kUncaughtCppException);
    // The worker writes a line naming the same exception code as its exit status.
    EXPECT_NE(worker.diagnostics().find("orvalo-asr-worker: ended by an uncaught exception 0xE06D7363"),
              std::string::npos)
        << worker.diagnostics();
    std::filesystem::remove_all(damaged);
}

} // namespace
} // namespace orvalo::test
