// Silero voice-activity detection with the real shipped weights, on speech
// from espeak-ng and on the sounds a quiet room makes.

#include "OvASR/OvASRBuilder.h"
#include "OvASR/SherpaOnnxASRIsolateWorker.h"
#include "OvASR/SherpaOnnxVad.h"

#include "Languages/Languages.h"
#include "OvASR/EspeakSynthesizer.h"
#include "ModelFixture.h"
#include "TestAudio.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::runTask;
using testing::HasSubstr;

namespace {

// The shipped Silero weights, read straight from the source tree.
const std::string kModel = ORVALO_SOURCE_DIR "/assets/silero-vad/silero_vad.onnx";
// At 16000 Hz, 1600 samples is 100 ms.
constexpr std::size_t kChunkSamples = 1600; // 100 ms, as the recorder delivers

/// Feeds `samples` in recorder-sized chunks, then ends the stream.
bool speechFound(SherpaOnnxVad& vad, const std::vector<float>& samples) {
    // The waveform call comes before `|| found`, so every chunk is fed even after speech has been
    // reported.
    bool found = false;
    for (std::size_t start = 0; start < samples.size(); start += kChunkSamples) {
        // The last chunk takes what is left; 4000 samples are fed as 1600, 1600 and 800.
        const auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), start + kChunkSamples));
        found = vad.acceptWaveform(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(start), end)) || found;
    }
    // flush is evaluated first, so the stream is always ended, and speech reported only at the end
    // still counts.
    return vad.flush() || found;
}

// The speech is espeak-ng saying the language's two phrases, joined by a space.
std::vector<float> spoken(const LangProps& language) {
    EspeakSynthesizer espeak(std::string(language.code));
    return espeak.synthesize(std::string(language.howAreYou) + " " + std::string(language.imGood)).samples;
}

} // namespace

TEST(SherpaOnnxVad, FindsSpeechInEveryLanguage) {
    SherpaOnnxVad vad(kModel);
    for (const LangProps& language : Languages::all()) {
        // Reset before each language so that state left by one language's audio cannot decide the
        // next.
        vad.reset();
        EXPECT_TRUE(speechFound(vad, spoken(language))) << language.code;
    }
}

TEST(SherpaOnnxVad, FindsNoSpeechInAQuietRoom) {
    struct Case {
        const char* name;
        std::vector<float> samples;
    };
    // Three seconds each of zeros, of noise at -45 dBFS and of 50 Hz hum with a peak of 0.1.
    const std::vector<Case> cases = {
        {"digital silence", std::vector<float>(16000 * 3, 0.0f)},
        {"white noise at -45 dBFS", test::whiteNoise(-45.0, 3.0)},
        {"50 Hz hum at -20 dBFS", test::hum(50.0, 0.1, 3.0)},
    };
    SherpaOnnxVad vad(kModel);
    for (const Case& c : cases) {
        vad.reset();
        EXPECT_FALSE(speechFound(vad, c.samples)) << c.name;
    }
}

// No flush here: with chunks of 100, 512 and 4000 samples, speech must be reported by
// acceptWaveform alone.
TEST(SherpaOnnxVad, ChunksOfAnySizeGiveTheSameAnswer) {
    const std::vector<float> speech = spoken(*Languages::find("de"));
    SherpaOnnxVad vad(kModel);
    for (const std::size_t chunk : {std::size_t(100), std::size_t(512), std::size_t(4000)}) {
        vad.reset();
        bool found = false;
        for (std::size_t start = 0; start < speech.size(); start += chunk) {
            const std::size_t end = std::min(speech.size(), start + chunk);
            found = vad.acceptWaveform({speech.begin() + static_cast<std::ptrdiff_t>(start),
                                        speech.begin() + static_cast<std::ptrdiff_t>(end)}) || found;
        }
        EXPECT_TRUE(found) << chunk;
    }
}

TEST(SherpaOnnxVad, TheLibraryReadsEveryFieldWhereWePutIt) {
    testing::internal::CaptureStderr();
    { SherpaOnnxVad vad(kModel, true); }
    const std::string printed = testing::internal::GetCapturedStderr();
    // Each fragment must match exactly, thresholds and window size included, so a field read from
    // the wrong offset would change the print.
    for (const std::string& expected :
         {"VadModelConfig(silero_vad=SileroVadModelConfig(model=\"" + kModel +
              "\", threshold=0.5, min_silence_duration=0.25, min_speech_duration=0.1, max_speech_duration=20, "
              "window_size=512,",
          std::string("ten_vad=TenVadModelConfig(model=\"\","),
          std::string("sample_rate=16000, num_threads=1, provider=\"cpu\", debug=True)")})
        EXPECT_THAT(printed, HasSubstr(expected));
}

TEST(SherpaOnnxVad, RefusesAMissingOrDamagedModelBeforeLoadingIt) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("silero_vad.onnx");
    QByteArray bytes = test::readAll(QString::fromStdString(kModel));
    // One bit, 0x40, is flipped in the middle byte, leaving the file its full size.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
    ASSERT_TRUE(test::writeAll(damaged, bytes));
    // The shipped model passes the same check that the damaged copy fails below.
    EXPECT_NO_THROW(SherpaOnnxASRIsolateWorker::requireShippedVoiceActivityModel(kModel));
    auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
    // The damaged copy is refused with its own message, and a file that does not exist with the
    // message about reading.
    EXPECT_THAT([&] { runTask(worker->initializeVoiceActivity(damaged.toStdString())); },
                testing::ThrowsMessage<Exception>(HasSubstr("is damaged or not the expected Silero model")));
    EXPECT_THAT([&] { runTask(worker->initializeVoiceActivity(dir.filePath("missing.onnx").toStdString())); },
                testing::ThrowsMessage<Exception>(HasSubstr("Cannot read the voice activity model")));
    // Both refusals leave the worker process running.
    EXPECT_TRUE(worker->isRunning()) << "the worker never saw the file";
}

TEST(SherpaOnnxVad, TheWorkerDetectsSpeechPartByPart) {
    auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
    runTask(worker->initializeVoiceActivity(kModel));
    const std::vector<float> speech = spoken(*Languages::find("pl"));
    // Half a second of zeros gives no speech, while the spoken Polish, fed as one part, does.
    EXPECT_FALSE(runTask(worker->detectSpeech({std::vector<float>(8000, 0.0f), 16000})));
    EXPECT_TRUE(runTask(worker->detectSpeech({speech, 16000})));
    // After the reset, one second of -45 dBFS noise must again count as no speech.
    runTask(worker->resetVoiceActivity());
    EXPECT_FALSE(runTask(worker->detectSpeech({test::whiteNoise(-45.0, 1.0), 16000})));
    runTask(worker->dispose());
}

TEST(SherpaOnnxVad, AWorkerWithoutAUsableModelSaysWhyAndStaysUp) {
    auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
    // Without initializeVoiceActivity, detectSpeech fails with a WorkerError saying so, and the
    // worker is still running afterwards.
    EXPECT_THAT([&] { runTask(worker->detectSpeech({std::vector<float>(512, 0.0f), 16000})); },
                testing::ThrowsMessage<WorkerError>(HasSubstr("not initialized")));
    EXPECT_TRUE(worker->isRunning());
}
