// The speech gate with the real Silero weights in the real worker process,
// fed as the recorder feeds the controller: 100 ms chunks of 16-bit PCM.

#include "MouthAndEars/SpeechGate.h"
#include "OvASR/OvASRBuilder.h"
#include "Support/Exception.h"

#include "OvASR/EspeakSynthesizer.h"
#include "OvASR/TestAudio.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace orvalo;
using orvalo::test::runTask;

namespace {

// 1600 samples at 16 kHz is 100 ms, the chunk size the recorder delivers.
constexpr std::size_t kChunkSamples = 1600;

/// The real detector, counting the detections asked for and still unanswered,
/// so that a test can wait for the answers before the gate decides.
class CountingDetector : public OvVoiceActivityInterface {
public:
    explicit CountingDetector(std::shared_ptr<OvVoiceActivityInterface> inner) : _inner(std::move(inner)) {}

    // asked counts every call, including ones that throw; pending counts calls whose coroutine has
    // not finished yet.
    int asked = 0;
    int pending = 0;
    bool failing = false;

    QCoro::Task<bool> detectSpeech(OvRecognizeInput input) override {
        ++asked;
        ++pending;
        // The destructor runs when the coroutine frame ends, whether it returns or throws, so a
        // failing detector never leaves pending stuck above zero.
        struct Answered {
            int& pending;
            ~Answered() { --pending; }
        } answered{pending};
        // The throw comes after the counting, so a failed call still counts as asked; the
        // failing-detector test relies on this.
        if (failing)
            throw Exception("worker gone");
        auto detecting = _inner->detectSpeech(std::move(input));
        co_return co_await detecting;
    }
    QCoro::Task<> resetVoiceActivity() override { return _inner->resetVoiceActivity(); }
    QCoro::Task<> dispose() override { return _inner->dispose(); }

private:
    std::shared_ptr<OvVoiceActivityInterface> _inner;
};

// Splits the samples into chunks of 1600, with a shorter last chunk if needed. Each sample is
// clamped to [-1, 1], scaled by 32767 and stored as two bytes in host order. For example, 2500
// samples give chunks of 3200 and 1800 bytes, and 0.5 becomes 16383.
std::vector<QByteArray> chunksOf(const std::vector<float>& samples) {
    std::vector<QByteArray> chunks;
    for (std::size_t start = 0; start < samples.size(); start += kChunkSamples) {
        const std::size_t count = std::min(kChunkSamples, samples.size() - start);
        QByteArray chunk(qsizetype(count * 2), '\0');
        for (std::size_t i = 0; i < count; ++i) {
            const auto sample = static_cast<std::int16_t>(std::clamp(samples[start + i], -1.0f, 1.0f) * 32767);
            std::memcpy(chunk.data() + 2 * i, &sample, 2);
        }
        chunks.push_back(chunk);
    }
    return chunks;
}

// For example, 30 s gives 480000 zero samples, which chunksOf splits into 300 chunks.
std::vector<float> silence(double seconds) { return std::vector<float>(std::size_t(seconds * 16000), 0.0f); }

std::vector<float> speech() {
    EspeakSynthesizer espeak("en");
    return espeak.synthesize("Thank you, I'm good. How are you?").samples;
}

struct Gate {
    std::shared_ptr<CountingDetector> detector =
        std::make_shared<CountingDetector>(runTask(OvASRBuilder::createVoiceActivity()));
    std::shared_ptr<SpeechGate> gate = std::make_shared<SpeechGate>(detector);

    // The stream is started before any hear call, and the gate is disposed when the Gate goes out
    // of scope.
    Gate() { gate->startStream(); }
    ~Gate() { gate->dispose(); }

    void waitForAnswers() const {
        // Runs the event loop for up to 10 s so that detector replies can arrive; the assertion
        // fails the test if any are still unanswered.
        const QDeadlineTimer deadline(10000);
        while (detector->pending > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ASSERT_EQ(detector->pending, 0);
    }
    /// Hears `samples`; gives whether the gate let a recognition through at
    /// any point (asking after every chunk, as the controller may).
    bool hear(const std::vector<float>& samples) {
        bool opened = false;
        for (const QByteArray& chunk : chunksOf(samples)) {
            gate->hear(chunk);
            waitForAnswers();
            // mayRecognize is written first so it is still called after every chunk once opened is
            // true; the || would otherwise skip it.
            opened = gate->mayRecognize() || opened;
        }
        return opened;
    }
};

std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(SpeechGate, StaysShutThroughAMinuteOfQuiet) {
    Gate gate;
    EXPECT_FALSE(gate.hear(silence(30.0))) << "digital silence";
    EXPECT_FALSE(gate.hear(test::whiteNoise(-45.0, 15.0))) << "white noise at -45 dBFS";
    EXPECT_FALSE(gate.hear(test::hum(50.0, 0.1, 15.0))) << "50 Hz hum";
    // Sixty seconds of quiet at ten chunks a second gives one detector call per chunk: 300 + 150 +
    // 150.
    EXPECT_EQ(gate.detector->asked, 600);
}

TEST(SpeechGate, OpensForSpeechAndCountsOnlyAudioAfterTheLastRecognitionStarted) {
    Gate gate;
    EXPECT_TRUE(gate.hear(speech()));
    // Only audio heard after this call may open the gate again.
    gate.gate->recognitionStarted();
    gate.hear(silence(1.0)); // the detector's hangover may still call the first of it speech
    gate.gate->recognitionStarted();
    EXPECT_FALSE(gate.hear(silence(1.0)));

    // Speech heard before a recognition started does not open the gate after it,
    // even when the detector answers only later.
    const std::vector<QByteArray> spoken = chunksOf(speech());
    // The chunks are fed without waiting, so the detector's answers arrive only after
    // recognitionStarted has been called.
    for (const QByteArray& chunk : spoken)
        gate.gate->hear(chunk);
    gate.gate->recognitionStarted();
    gate.waitForAnswers();
    EXPECT_FALSE(gate.gate->mayRecognize());
}

TEST(SpeechGate, LogsOnlyTheChangesBetweenSpeechAndSilence) {
    Gate gate;
    testing::internal::CaptureStdout();
    for (int round = 0; round < 2; ++round) {
        gate.hear(silence(1.0));
        gate.hear(speech());
        gate.gate->recognitionStarted();
        gate.hear(silence(1.0));
        gate.gate->recognitionStarted();
        gate.hear(silence(1.0));
    }
    const auto lines = linesOf(testing::internal::GetCapturedStdout());
    // Traced through both rounds: round one logs silence, then speech, then silence again. Round
    // two starts silent with no change, so only speech and the final silence are logged. That
    // gives five lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"No speech heard: recognition waits for speech",
                                               "Speech heard: recognition resumes",
                                               "No speech heard: recognition waits for speech",
                                               "Speech heard: recognition resumes",
                                               "No speech heard: recognition waits for speech"}));
}

TEST(SpeechGate, IsAlwaysOpenWhenSwitchedOffWithoutADetectorOrOnceItFails) {
    Gate off;
    off.gate->setEnabled(false);
    EXPECT_TRUE(off.hear(silence(1.0)));
    EXPECT_EQ(off.detector->asked, 0) << "nothing is sent to the detector";

    // A gate with no detector lets recognition through from the first chunk.
    const auto none = std::make_shared<SpeechGate>(nullptr);
    none->startStream();
    none->hear(chunksOf(silence(0.1)).front());
    EXPECT_TRUE(none->mayRecognize());

    Gate failing;
    failing.detector->failing = true;
    testing::internal::CaptureStdout();
    // The first failure is logged and opens the gate; no later chunk is sent to the detector.
    EXPECT_TRUE(failing.hear(silence(1.0)));
    const auto lines = linesOf(testing::internal::GetCapturedStdout());
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Voice activity detection failed, recognising without it: Exception: worker gone"});
    EXPECT_EQ(failing.detector->asked, 1) << "a failed detector is not asked again";
}

// The detector holds an utterance open through quiet shorter than its hold
// (a learner who pauses between words) and ends it after longer quiet.
TEST(SpeechGate, TellsTheEndOfAnUtteranceOnlyAfterQuietLongerThanTheHold) {
    struct Case {
        double pauseSeconds;
        int ends;
    };
    EspeakSynthesizer espeak("en");
    const std::vector<float> first = espeak.synthesize("thank you I am good").samples;
    const std::vector<float> second = espeak.synthesize("how are you").samples;
    // A 0.1 s pause is held through, so the utterance ends once. A 0.8 s pause ends the first
    // phrase, then the second.
    for (const Case& c : {Case{0.1, 1}, Case{0.8, 2}}) {
        Gate gate;
        int ends = 0;
        gate.gate->setUtteranceEndListener([&] { ++ends; });
        std::vector<float> said = first;
        const std::vector<float> pause = silence(c.pauseSeconds);
        said.insert(said.end(), pause.begin(), pause.end());
        said.insert(said.end(), second.begin(), second.end());
        gate.hear(said);
        EXPECT_EQ(ends, c.ends - 1) << "before the last quiet, pause " << c.pauseSeconds << " s";
        // After the long pause, the end flag stays set while the second phrase is heard; only
        // recognitionStarted clears it.
        EXPECT_EQ(gate.gate->utteranceEnded(), c.ends > 1);
        gate.hear(silence(1.0));
        EXPECT_EQ(ends, c.ends) << "pause " << c.pauseSeconds << " s";
        EXPECT_TRUE(gate.gate->utteranceEnded());
        EXPECT_TRUE(gate.gate->mayRecognize()) << "the finished utterance is due for recognition";
        gate.gate->recognitionStarted();
        EXPECT_FALSE(gate.gate->utteranceEnded()) << "the recognition hears it";
    }
}
