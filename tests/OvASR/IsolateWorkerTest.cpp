/*
 * Exercises the speech recognition worker that runs in a separate process. Several requests are
 * sent before any is awaited, and each result is compared with what an in-process engine gives for
 * the same audio. Other tests check that a request made before initialize fails alone, and that
 * dispose ends the process. A process that exits or is killed fails its pending and later requests
 * with a WorkerError naming the cause.
 */
#include "OvASR/SherpaOnnxASR.h"
#include "OvASR/SherpaOnnxASRIsolateWorker.h"

#include "ModelFixture.h"
#include "TestAudio.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

using namespace orvalo;
using orvalo::test::runTask;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

std::shared_ptr<SherpaOnnxASRIsolateWorker> spawnWorker() {
    return runTask(SherpaOnnxASRIsolateWorker::spawn());
}

// Builds an in-process engine with the same model as a reference for the worker's answers.
std::string directlyRecognized(std::vector<float> samples) {
    SherpaOnnxASR engine;
    runTask(engine.initialize(test::modelConfig("en")));
    return runTask(engine.recognize(OvRecognizeInput{std::move(samples), 16000}));
}

// Runs the event loop for up to 30 s and reports whether the process has ended.
bool waitUntilEnded(const SherpaOnnxASRIsolateWorker& worker) {
    const QDeadlineTimer deadline(30000);
    while (worker.isRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !worker.isRunning();
}

} // namespace

TEST(SherpaOnnxASRIsolateWorker, OutstandingRequestsEachGetTheirOwnAnswer) {
    auto worker = spawnWorker();
    runTask(worker->initialize(test::modelConfig("en")));
    // Four requests are outstanding at once and are awaited in a different order from the one they
    // were sent in, so each answer must be matched to its own request.
    auto a = worker->recognize({test::vowelA(), 16000});
    auto i = worker->recognize({test::vowelI(), 16000});
    auto silence = worker->tts("Thank you, I'm good. blue");
    auto aAgain = worker->recognize({test::vowelA(), 16000});

    const std::string textA = runTask(std::move(a));
    EXPECT_EQ(runTask(std::move(aAgain)), textA);
    EXPECT_EQ(runTask(std::move(silence)).samples, std::vector<float>(16, 0.0f));
    EXPECT_EQ(runTask(std::move(i)), directlyRecognized(test::vowelI()));
    EXPECT_EQ(textA, directlyRecognized(test::vowelA())) << "the worker gives what the engine gives";
}

TEST(SherpaOnnxASRIsolateWorker, AFailingRequestFailsOnlyItself) {
    auto worker = spawnWorker();
    // The two requests sent before initialize fail with "not initialized"; the initialize and the
    // recognition after it still succeed, and the process keeps running.
    auto beforeEngine = worker->recognize({test::vowelA(), 16000});
    auto ttsBeforeEngine = worker->tts("x");
    auto initializing = worker->initialize(test::modelConfig("en"));
    auto afterEngine = worker->recognize({test::vowelA(), 16000});

    EXPECT_THAT([&] { runTask(std::move(beforeEngine)); }, ThrowsMessage<WorkerError>(HasSubstr("not initialized")));
    EXPECT_THROW(runTask(std::move(ttsBeforeEngine)), WorkerError);
    EXPECT_NO_THROW(runTask(std::move(initializing)));
    EXPECT_FALSE(runTask(std::move(afterEngine)).empty());
    EXPECT_TRUE(worker->isRunning());
}

TEST(SherpaOnnxASRIsolateWorker, DisposeIsAnsweredWithoutAnEngineAndEndsTheWorker) {
    auto worker = spawnWorker();
    EXPECT_NO_THROW(runTask(worker->dispose()));
    EXPECT_TRUE(waitUntilEnded(*worker));
    // After dispose, new requests fail with "disposed" rather than reaching a process.
    EXPECT_THAT([&] { runTask(worker->recognize({test::vowelA(), 16000})); },
                ThrowsMessage<WorkerError>(HasSubstr("disposed")));
    EXPECT_NO_THROW(runTask(worker->dispose())) << "a second dispose does nothing";
}

TEST(SherpaOnnxASRIsolateWorker, AWorkerThatDiesFailsPendingAndLaterRequests) {
    // sherpa-onnx ends its process when the model lacks the language; here the
    // copy of the test model knows no "pl".
    QTemporaryDir dir;
    // Edits the copied encoder's language list so that "pl" is unknown to it.
    test::copyModelWithEdit(dir.path(), test::kEncoderName,
                            [](QByteArray& bytes) { bytes.replace("en,es,de,pt,pl", "en,es,de,pt,xx"); });
    auto worker = spawnWorker();
    runTask(worker->initialize(test::modelConfig("pl", dir.path())));
    auto pending = worker->recognize({test::vowelA(), 16000});
    auto queued = worker->tts("x");

    const auto namesTheCause = ThrowsMessage<WorkerError>(
        testing::AllOf(HasSubstr("worker stopped unexpectedly"), HasSubstr("Invalid language: pl")));
    EXPECT_THAT([&] { runTask(std::move(pending)); }, namesTheCause);
    EXPECT_THAT([&] { runTask(std::move(queued)); }, namesTheCause);
    EXPECT_THAT([&] { runTask(worker->recognize({test::vowelA(), 16000})); }, namesTheCause);
    EXPECT_FALSE(worker->isRunning());
}

TEST(SherpaOnnxASRIsolateWorker, AKilledWorkerFailsItsPendingRequest) {
    auto worker = spawnWorker();
    runTask(worker->initialize(test::modelConfig("en")));
    // The request is sent before the kill and awaited after it.
    auto pending = worker->recognize({test::vowelA(28.0), 16000});
    EXPECT_TRUE(worker->usable());
    ::kill(static_cast<pid_t>(worker->processId()), SIGKILL);
    EXPECT_THAT([&] { runTask(std::move(pending)); }, ThrowsMessage<WorkerError>(HasSubstr("it crashed")));
    EXPECT_FALSE(worker->usable()) << "only a new worker can answer now";
}

TEST(SherpaOnnxASRIsolateWorker, AWorkerThatCannotStartFailsSpawn) {
    // A worker binary that cannot be started fails spawn itself, not a later request.
    EXPECT_THAT([] { runTask(SherpaOnnxASRIsolateWorker::spawn("/nonexistent/orvalo-asr-worker")); },
                ThrowsMessage<WorkerError>(HasSubstr("Cannot start the speech recognition worker")));
}
