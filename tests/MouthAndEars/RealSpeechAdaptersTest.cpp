/*
 * Runs the real audio path end to end: the Qt synthesiser speaks an English sentence while the Qt
 * recorder streams what the default input hears into a byte array and tracks the loudest
 * amplitude. The recorded bytes are then preprocessed and passed to a recogniser built from the
 * tiny Whisper fixture. The language must be set before speaking, and the stream must be started
 * before the sentence begins so that it is captured. The test waits for the synthesiser's
 * completion handler and a short tail before stopping the recorder.
 */
#include "MouthAndEars/MouthAndEars.h"
#include "OvASR/OvASRBuilder.h"
#include "platform/QtAudioRecorder.h"
#include "platform/QtSpeechSynthesizer.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

// Needs the audio services scripts/start-audio.sh starts: a PulseAudio null sink whose
// monitor is the default input, and speech-dispatcher with espeak-ng.
TEST(RealSpeechAdapters, TheRecorderHearsTheSynthesiserAndTheWorkerRecognisesIt) {
    QtSpeechSynthesizer synthesizer;
    const auto languages = runTask(synthesizer.languages());
    // Matches any name containing en-US or eng, in any case; the first matching name in the list
    // is used.
    const QRegularExpression english("(en-US)|(eng)", QRegularExpression::CaseInsensitiveOption);
    const auto found = std::find_if(languages.begin(), languages.end(), [&](const std::string& name) {
        return english.match(QString::fromStdString(name)).hasMatch();
    });
    // The count in the message tells an empty language list apart from a list with no English in
    // it.
    ASSERT_NE(found, languages.end()) << languages.size() << " synthesiser languages, none English";
    runTask(synthesizer.setLanguage(*found));

    QtAudioRecorder recorder;
    ASSERT_TRUE(runTask(recorder.hasPermission()));
    ASSERT_TRUE(runTask(recorder.isEncoderSupported(AudioEncoder::Pcm16bits)));
    // Starts below the -60 dB threshold checked at the end, so that check passes only if at least
    // one amplitude report was louder.
    double loudestDb = -200;
    recorder.onAmplitude(100ms, [&loudestDb](double levelDb) { loudestDb = std::max(loudestDb, levelDb); });
    QByteArray recorded;
    bool done = false;
    // The three callbacks take data chunks, errors and the end of the stream. An error fails the
    // test without stopping it, and done is set only by the end callback.
    runTask(recorder.startStream(RecordConfig{}, {[&recorded](const QByteArray& chunk) { recorded.append(chunk); },
                                                  [](const std::string& error) { ADD_FAILURE() << error; },
                                                  [&done] { done = true; }}));

    bool spoken = false;
    synthesizer.setCompletionHandler([&spoken] { spoken = true; });
    runTask(synthesizer.speak("Good morning. How are you today? Thank you, I am good."));
    // Polls every 100 ms, at most 150 times (15 s), and stops early once the completion handler
    // has run.
    for (int waited = 0; waited < 150 && !spoken; ++waited)
        runTask(QCoro::sleepFor(100ms));
    // The extra 300 ms lets the last of the speech reach the recorder before it stops.
    runTask(QCoro::sleepFor(300ms));
    runTask(recorder.stop());

    EXPECT_TRUE(spoken);
    EXPECT_TRUE(done);
    EXPECT_GT(recorded.size(), 16000); // more than half a second of 16 kHz 16-bit PCM
    EXPECT_GT(loudestDb, -60.0);

    AudioWindow window;
    window.append(recorded);
    // Set before createAsr so that the builder finds the tiny fixture model.
    qputenv("ORVALO_MODEL_DIR", QByteArray(ORVALO_SOURCE_DIR) + "/tests/fixtures/tiny-whisper");
    const auto asr = runTask(OvASRBuilder::createAsr("en"));
    OvRecognizeInput input{MouthAndEars::_preprocessAudio(window.bytes()), 16000};
    // Only checks that recognition completes; the text the tiny model gives is not compared.
    EXPECT_NO_THROW(runTask(asr->recognize(std::move(input))));
    runTask(asr->dispose());
}
