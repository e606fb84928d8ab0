/*
 * Runs each learning language through MouthAndEars on the desktop speech services. For each
 * language it checks the synthesiser language the controller picked, the default voice and the
 * voices offered, that a sentence is spoken to its end and heard on the recorder, and that a
 * chosen voice reaches the synthesiser. WatchedSynthesizer sits between the controller and the
 * real synthesiser. It records the offered language list and the chosen language and forwards
 * every other call unchanged. Microphone streams from a QtAudioRecorder and keeps the loudest
 * level it reports. The wrapper must replace services.synthesizer before MouthAndEars is built,
 * and the microphone must start before speaking.
 */
#include "MouthAndEars/MouthAndEars.h"
#include "Support/Exception.h"
#include "platform/QtAudioRecorder.h"
#include "platform/QtSpeechSynthesizer.h"
#include "support/DesktopSpeech.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

/// The desktop synthesiser, noting the languages it offered and the one the controller chose.
class WatchedSynthesizer : public SpeechSynthesizer {
public:
    // Every override forwards to this shared real synthesiser, so the wrapper changes no
    // behaviour, it only records.
    explicit WatchedSynthesizer(std::shared_ptr<SpeechSynthesizer> real) : _real(std::move(real)) {}

    // Empty until the controller calls languages(); printed when the chosen language does not
    // match.
    std::vector<std::string> offered;
    // Empty until setLanguage() is called.
    std::string chosen;

    QCoro::Task<std::vector<std::string>> languages() override {
        offered = co_await _real->languages();
        // Returns a copy, so whatever the caller does with the list leaves the recorded one
        // intact.
        co_return std::vector(offered);
    }
    QCoro::Task<> setLanguage(std::string language) override {
        // Recorded before the real call is awaited, so it holds the request even if that call
        // throws.
        chosen = language;
        co_await _real->setLanguage(language);
    }
    QCoro::Task<std::vector<VoiceAttributes>> voices() override { co_return co_await _real->voices(); }
    QCoro::Task<> setRate(double rate) override { co_await _real->setRate(rate); }
    QCoro::Task<> setVoice(VoiceAttributes voice) override { co_await _real->setVoice(std::move(voice)); }
    QCoro::Task<VoiceAttributes> currentVoice() override { co_return co_await _real->currentVoice(); }
    QCoro::Task<> speak(std::string text) override { co_await _real->speak(std::move(text)); }
    QCoro::Task<> stop() override { co_await _real->stop(); }
    // The handler goes straight to the real synthesiser, so completion callbacks do not pass
    // through the wrapper.
    void setCompletionHandler(std::function<void()> handler) override {
        _real->setCompletionHandler(std::move(handler));
    }

private:
    std::shared_ptr<SpeechSynthesizer> _real;
};

/// The virtual microphone, which hears what speech-dispatcher says.
class Microphone {
public:
    Microphone() {
        // Keeps the maximum of the levels reported every 100 ms. Because it starts at -200 dB, any
        // real reading replaces it.
        _recorder.onAmplitude(100ms, [this](double levelDb) { loudestDb = std::max(loudestDb, levelDb); });
        // Streams with the default RecordConfig and discards the audio. Any stream error becomes a
        // test failure, and runTask waits until streaming has started.
        runTask(_recorder.startStream(RecordConfig{}, {[](const QByteArray&) {},
                                                       [](const std::string& error) { ADD_FAILURE() << error; },
                                                       [] {}}));
    }
    void stop() { runTask(_recorder.stop()); }

    double loudestDb = -200;

private:
    QtAudioRecorder _recorder;
};

// Strips the variant suffix so variants group under their base voice: "German+Annie" gives
// "German". Without a '+', find returns npos and substr keeps the whole name.
std::string baseVoiceOf(const std::string& name) { return name.substr(0, name.find('+')); }


// Polls every 100 ms and checks done() once more after the limit, so a condition met during the
// last sleep still counts. A 20 s limit allows at most 200 sleeps.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    for (auto waited = 0ms; !done() && waited < limit; waited += 100ms)
        runTask(QCoro::sleepFor(100ms));
    return done();
}

// Ignores its argument and always yields a ScriptedAsr, so no real recogniser is loaded.
QCoro::Task<std::shared_ptr<OvASRInterface>> scriptedAsr(std::string) {
    co_return std::make_shared<ScriptedAsr>();
}

} // namespace

// Each learning language on the desktop's own speech stack (speech-dispatcher with
// espeak-ng, as scripts/start-audio.sh starts it): the language table's pattern picks
// the right synthesiser language, the voices offered and the one speaking are
// espeak-ng's voices of that territory, and a sentence is said to its end.
TEST(LearningLanguagesSpeech, EachLanguageSpeaksWithAVoiceOfItsOwnTerritory) {
    struct Case {
        std::string code;
        std::string sentence;
        std::string language;
        /// espeak-ng's voices of the language (variants such as "German+Annie" included), the default first.
        std::vector<std::string> voices;
    };
    const std::vector<Case> cases{
        {"en", "Good morning. How are you today?", "en-US", {"English (America)", "English (America, New York City)"}},
        {"es", "Buenos días. ¿Cómo estás?", "es-ES", {"Spanish (Spain)"}},
        {"de", "Guten Morgen. Wie geht es dir?", "de-DE", {"German"}},
        {"pt", "Bom dia. Obrigado, estou bem.", "pt-PT", {"Portuguese (Portugal)"}},
        {"pl", "Dzień dobry. Co słychać?", "pl-PL", {"Polish"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.code);
        // Fresh services for each language, so no voice or language setting carries over from the
        // previous case.
        auto services =
            desktopSpeech(std::make_shared<QtAudioRecorder>(), std::make_shared<ManualClock>(), &scriptedAsr);
        // Keeps the concrete desktop synthesiser so voiceName() can be read. It must be taken
        // before the wrapper replaces services.synthesizer.
        const auto desktopSynthesizer = std::dynamic_pointer_cast<QtSpeechSynthesizer>(services.synthesizer);
        const auto synthesizer = std::make_shared<WatchedSynthesizer>(services.synthesizer);
        services.synthesizer = synthesizer;
        // Must come after the swap, so the controller's language and voice calls go through the
        // wrapper.
        const auto mouth = std::make_shared<MouthAndEars>([](bool) {}, testCase.code, [](double) {}, nullptr, services);
        try {
            runTask(mouth->initialize());
        } catch (const std::exception& failure) {
            ADD_FAILURE() << describeFailure(failure);
            // An initialisation failure is reported and only that language is skipped; the rest
            // still run.
            continue;
        }

        EXPECT_EQ(synthesizer->chosen, testCase.language) << testing::PrintToString(synthesizer->offered);
        EXPECT_EQ(desktopSynthesizer->voiceName(), testCase.voices.front());
        ASSERT_NE(mouth->defaultTtsVoice, nullptr) << "the settings show the voice that speaks";
        EXPECT_EQ(mouth->defaultTtsVoice->name, testCase.voices.front());
        std::set<std::string> offeredVoices;
        for (const auto& voice : mouth->ttsVoices) {
            EXPECT_EQ(voice->locale, testCase.language) << voice->name;
            // All voices must be in the case's locale. Variants collapse to their base name, so
            // the set must equal the case's voice list exactly.
            offeredVoices.insert(baseVoiceOf(voice->name));
        }
        EXPECT_EQ(offeredVoices, std::set(testCase.voices.begin(), testCase.voices.end()));

        // Started before speaking so the whole sentence falls inside the recording.
        Microphone microphone;
        // The outer optional says whether the end callback ran; the inner one holds a failure
        // message, or nullopt on success.
        std::optional<std::optional<std::string>> ended;
        runTask(mouth->speak(testCase.sentence,
                             [&ended](const std::optional<std::string>& failure) { ended = failure; }));
        EXPECT_TRUE(waitUntil([&ended] { return ended.has_value(); }, 20s)) << "speaking never ended";
        microphone.stop();
        // value_or("no end") turns "never ended" into a message, so this check fails both when
        // speaking never ended and when it ended with a failure.
        EXPECT_EQ(ended.value_or("no end"), std::nullopt);
        EXPECT_EQ(mouth->state, MouthAndEarsState::Stopped);
        EXPECT_GT(microphone.loudestDb, -60.0) << "nothing was heard";

        // The learner's choice of a voice reaches the synthesiser.
        ASSERT_FALSE(mouth->ttsVoices.empty());
        // The last offered voice is set explicitly, and the synthesiser must then report exactly
        // that name.
        const TtsVoicePtr chosenVoice = mouth->ttsVoices.back();
        runTask(mouth->setTtsVoice(chosenVoice));
        EXPECT_EQ(desktopSynthesizer->voiceName(), chosenVoice->name);
        // Disposed before the next language builds its own services.
        mouth->dispose();
    }
}
