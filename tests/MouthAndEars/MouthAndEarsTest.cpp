/*
 * Tests `MouthAndEars`, the controller that ties the speech synthesiser, microphone recorder,
 * recogniser and voice-activity detector together. The services are scripted through
 * `FakeSpeechServices`, with a clock moved by hand. The tests check the rolling audio window and
 * the scaling of samples, and the restoring of language, voice and speed from preferences. They
 * also check how initialisation failures are reported, how often recognitions start while
 * listening with and without the speech gate, and the speaking lifecycle. The last groups cover
 * the private folder used by `ttsAndAsr` and what happens when the owner drops its shared pointer
 * while work is still running.
 */
#include "MouthAndEars/MouthAndEars.h"
#include "OvASR/EspeakSynthesizer.h"
#include "OvASR/OvASRBuilder.h"
#include "Support/Exception.h"
#include "support/EspeakSpeech.h"
#include "support/RunTask.h"
#include "support/SpeechFakes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// The test harness records every state, busy flag and recognised text that the controller reports
// through the callbacks it is given. The `recorder`, `synthesizer`, `preferences`, `clock`, `asr`
// and `folders` members it uses come from `FakeSpeechServices`.
struct Controller : FakeSpeechServices {
    std::vector<MouthAndEarsState> states;
    std::vector<bool> busy;
    std::vector<std::string> texts;
    std::shared_ptr<MouthAndEars> mouth;

    using VoiceActivityFactory = decltype(MouthAndEarsServices::createVoiceActivity);

    /// Without a voice-activity detector unless one is given: the controller then
    /// recognises as it did before the speech gate.
    explicit Controller(std::string language = "en", VoiceActivityFactory detector = {}) {
        // An empty factory leaves the default from `FakeSpeechServices` in place.
        if (detector)
            createVoiceActivity = std::move(detector);
        // The callbacks capture `this`. `mouth` is a shared pointer so that tests can drop it and
        // watch a weak pointer expire.
        mouth = std::make_shared<MouthAndEars>([this](bool inProgress) { busy.push_back(inProgress); }, language,
                                               [](double) {}, [this](MouthAndEarsState state) { states.push_back(state); },
                                               services());
    }

    void listen() {
        // `runTask` drives the coroutine until it returns, so a failure in `startListening` is
        // thrown here.
        runTask(mouth->startListening([this](const std::string& text) { texts.push_back(text); }));
    }
    /// A chunk of `samples` samples of `value`, delivered as the recorder would.
    void chunk(int samples, std::int16_t value = 1000) {
        // Two bytes per 16-bit sample; `memcpy` writes them in host byte order, as `pcm` does.
        QByteArray bytes(samples * 2, '\0');
        for (int i = 0; i < samples; ++i)
            std::memcpy(bytes.data() + 2 * i, &value, 2);
        recorder->listener.onChunk(bytes);
        // The short sleep lets the event loop run, so that a recognition started by the chunk can
        // report before the next step.
        runTask(QCoro::sleepFor(1ms)); // let a scripted recognition finish
    }
};

// Packs samples into raw 16-bit PCM bytes in host byte order.
QByteArray pcm(const std::vector<std::int16_t>& samples) {
    QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

/// A detector that calls a chunk speech when its samples are not zero, and answers at once.
class LevelDetector : public OvVoiceActivityInterface {
public:
    QCoro::Task<bool> detectSpeech(OvRecognizeInput input) override {
        // Any non-zero sample makes the chunk speech, so a chunk of all zeros is silence.
        co_return std::any_of(input.samples.begin(), input.samples.end(), [](float sample) { return sample != 0; });
    }
    QCoro::Task<> resetVoiceActivity() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

// Matches the coroutine factory type that `Controller` accepts as its voice-activity detector.
QCoro::Task<std::shared_ptr<OvVoiceActivityInterface>> levelDetector() {
    co_return std::make_shared<LevelDetector>();
}

/// A controller on the scripted detector, listening from a clock well past the
/// pause between recognitions; `gate` switches the speech gate.
std::unique_ptr<Controller> listeningByLevel(bool gate) {
    auto controller = std::make_unique<Controller>("en", &levelDetector);
    // The gate preference must be set before `initialize`, which reads it.
    controller->preferences->strings[MouthAndEars::kListenOnlyWhileISpeakKey] = gate ? "true" : "false";
    runTask(controller->mouth->initialize());
    // 10000 ms puts the first chunk well past the pause after a recognition, so that chunk may
    // start one at once.
    controller->clock->ms = 10000;
    controller->listen();
    return controller;
}

// Returns the exception text, or "initialised" when `initialize` succeeds.
std::string failureOf(Controller& controller) {
    try {
        runTask(controller.mouth->initialize());
    } catch (const Exception& failure) {
        return failure.toString();
    }
    return "initialised";
}

} // namespace

// The window keeps at most 192000 bytes and drops the oldest. Writing 200000 bytes drops the first
// 8000, so the 'b' at index 8000 becomes the front.
TEST(AudioWindow, KeepsTheNewest192000Bytes) {
    AudioWindow window;
    QByteArray big(200000, 'a');
    big[8000] = 'b';
    window.append(big);
    ASSERT_EQ(window.bytes().size(), 192000);
    EXPECT_EQ(window.bytes().front(), 'b');

    window.clear();
    // 8000 'o' plus 142000 'k' plus 50000 'n' makes 200000 bytes, so exactly the 8000 'o' bytes
    // are dropped.
    window.append(QByteArray(8000, 'o') + QByteArray(142000, 'k'));
    window.append(QByteArray(50000, 'n'));
    ASSERT_EQ(window.bytes().size(), 192000);
    EXPECT_EQ(window.bytes().front(), 'k');
    EXPECT_EQ(window.bytes().right(50000), QByteArray(50000, 'n'));
}

// A peak of 1000 is scaled to 0.8, and -500 keeps its ratio and becomes -0.4. A quiet peak of 200
// is not raised, and a full-scale sample is not lowered.
TEST(MouthAndEars, PreprocessingScalesQuietSpeechToThePeak) {
    const auto loud = MouthAndEars::_preprocessAudio(pcm({1000, -500, 0}));
    EXPECT_NEAR(loud[0], 0.8f, 1e-6);
    EXPECT_NEAR(loud[1], -0.4f, 1e-6);
    const auto noise = MouthAndEars::_preprocessAudio(pcm({200, -100}));
    EXPECT_FLOAT_EQ(noise[0], static_cast<float>(200 / 32678.0));
    const auto silence = MouthAndEars::_preprocessAudio(pcm({0, 0, 0}) + QByteArray(1, '\x7f'));
    EXPECT_EQ(silence, std::vector<float>(3, 0.0f)); // trailing odd byte ignored
    const auto full = MouthAndEars::_preprocessAudio(pcm({-32768, 30000}));
    EXPECT_FLOAT_EQ(full[0], static_cast<float>(-32768 / 32678.0)); // not attenuated
}

TEST(MouthAndEars, InitialisesWithTheFirstMatchingLanguageAndRestoredSettings) {
    Controller controller;
    controller.synthesizer->voiceList = {{{"name", "Amy"}, {"locale", "en-GB"}},
                                         {{"name", "Joe"}, {"locale", "en-US"}},
                                         {{"name", "Kim"}, {"locale", "en-US"}},
                                         {{"name", "Ann"}, {"locale", "eng"}}};
    controller.preferences->strings["ttsVoice-en"] = R"({"name":"Ann","locale":"eng"})";
    runTask(controller.mouth->initialize());
    EXPECT_EQ(controller.synthesizer->calls,
              (std::vector<std::string>{"language en-US", "rate 0.400000", "voice Ann"}));
    EXPECT_EQ(controller.mouth->ttsVoices.size(), 3u); // the en-GB voice is not offered
    EXPECT_EQ(controller.mouth->ttsVoice, controller.mouth->ttsVoices[2]);
    EXPECT_EQ(controller.states, (std::vector<MouthAndEarsState>{MouthAndEarsState::Stopped}));
}

TEST(MouthAndEars, KnowsTheVoiceThatSpeaksWhileNoneIsChosen) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        SpeechSynthesizer::VoiceAttributes speaking; // what the synthesiser speaks with after the language is set
        std::string chosen;                          // empty: none
        std::string byDefault;                       // empty: unknown
        std::string speaks;                          // empty: unknown
    };
    // With nothing stored, the default voice is the one the synthesiser says it speaks with, if
    // that voice is offered; an unknown or en-GB answer gives no default. With a voice stored, the
    // stored voice is chosen and speaks, and no default is looked up.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, {{"name", "Kim"}, {"locale", "en-US"}}, "", "Kim", "Kim"},
        {"the engine cannot tell", std::nullopt, {}, "", "", ""},
        {"a voice of another language", std::nullopt, {{"name", "Amy"}, {"locale", "en-GB"}}, "", "", ""},
        {"a voice stored", R"({"name":"Ann","locale":"eng"})", {{"name", "Kim"}, {"locale", "en-US"}}, "Ann", "",
         "Ann"},
    };
    const auto nameOf = [](const TtsVoicePtr& voice) { return voice ? voice->name : std::string(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller controller;
        controller.synthesizer->voiceList = {{{"name", "Amy"}, {"locale", "en-GB"}},
                                             {{"name", "Joe"}, {"locale", "en-US"}},
                                             {{"name", "Kim"}, {"locale", "en-US"}},
                                             {{"name", "Ann"}, {"locale", "eng"}}};
        controller.synthesizer->speaking = c.speaking;
        if (c.stored)
            controller.preferences->strings["ttsVoice-en"] = *c.stored;
        runTask(controller.mouth->initialize());
        EXPECT_EQ(nameOf(controller.mouth->ttsVoice), c.chosen);
        EXPECT_EQ(nameOf(controller.mouth->defaultTtsVoice), c.byDefault);
        EXPECT_EQ(nameOf(controller.mouth->speakingTtsVoice()), c.speaks);
        // Initialising never writes a voice preference that was not already there.
        EXPECT_EQ(controller.preferences->strings.contains("ttsVoice-en"), c.stored.has_value()) << "nothing is stored";
    }
}

TEST(MouthAndEars, RestoresOnlyValidSpeeds) {
    // A stored speed outside 0.1 to 1.0, or NaN, falls back to 0.4; both bounds themselves are
    // kept.
    const std::vector<std::pair<double, double>> cases{{0.05, 0.4}, {0.1, 0.1}, {1.0, 1.0}, {1.5, 0.4},
                                                       {std::nan(""), 0.4}};
    for (const auto& [stored, used] : cases) {
        Controller controller;
        controller.preferences->numbers["ttsSpeed"] = stored;
        runTask(controller.mouth->initialize());
        EXPECT_DOUBLE_EQ(controller.mouth->ttsSpeed, used) << stored;
    }
}

// The exception names only the first five installed languages, while the log line lists all seven;
// the state stays Initializing after the failure.
TEST(MouthAndEars, InitialisationFailuresNameTheCause) {
    Controller noLanguage;
    noLanguage.synthesizer->languageNames = {"de-DE", "fr-FR", "es-ES", "pl-PL", "pt-PT", "it-IT", "nl-NL"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(failureOf(noLanguage),
              "Exception: Speech language not installed in OS. Please go to system settings and install "
              "(en-US)|(eng) TTS language. A few available langs: de-DE, fr-FR, es-ES, pl-PL, pt-PT");
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "_initTTS() Unsupported lang (en-US)|(eng). availableLangs=de-DE, fr-FR, es-ES, pl-PL, pt-PT, it-IT, nl-NL"),
              std::string::npos);
    EXPECT_EQ(noLanguage.mouth->state, MouthAndEarsState::Initializing);

    // With no device and no permission, the missing microphone is the failure that is reported.
    Controller noMicrophone;
    noMicrophone.recorder->device = false;
    noMicrophone.recorder->permission = false;
    EXPECT_EQ(failureOf(noMicrophone), "Exception: No microphone found. Connect a microphone and try again.");

    Controller microphoneRefused;
    microphoneRefused.recorder->permission = false;
    EXPECT_EQ(failureOf(microphoneRefused),
              "Exception: No permissions for recording. Please add recording permissions and retry.");

    // The log line lists the encoders the recorder says it supports.
    Controller noPcm;
    noPcm.recorder->pcmSupported = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(failureOf(noPcm), "Exception: Encoder pcm16bits not supported. It looks like your device is not supported.");
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "pcm16bits is not supported on this platform.\nSupported encoders are:\n- opus\n- wav\n"),
              std::string::npos);
}

// The setters apply the value and store it. When storing or applying fails, they log the failure
// and return normally, and the speed still changes in memory.
TEST(MouthAndEars, SettersApplyStoreAndSwallowFailures) {
    Controller controller;
    controller.synthesizer->voiceList = {{{"name", "Joe"}, {"locale", "en-US"}}};
    runTask(controller.mouth->initialize());
    runTask(controller.mouth->setTtsSpeed(0.7));
    runTask(controller.mouth->setTtsVoice(controller.mouth->ttsVoices[0]));
    EXPECT_DOUBLE_EQ(controller.preferences->numbers.at("ttsSpeed"), 0.7);
    EXPECT_EQ(controller.preferences->strings.at("ttsVoice-en"), R"({"name":"Joe","locale":"en-US"})");

    controller.preferences->failWrites = true;
    testing::internal::CaptureStdout();
    runTask(controller.mouth->setTtsSpeed(0.2));
    controller.synthesizer->failSetters = true;
    runTask(controller.mouth->setTtsVoice(controller.mouth->ttsVoices[0]));
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(controller.mouth->ttsSpeed, 0.2);
    EXPECT_NE(logged.find("Failed to set speech rate 0.200000: Exception: disk full"), std::string::npos);
    EXPECT_NE(logged.find("Failed to set voice {\"name\":\"Joe\",\"locale\":\"en-US\"}: Exception: engine gone"),
              std::string::npos);
}

// Each round sends two 1600-sample chunks. The first starts a recognition because 500 ms have
// passed; the second only grows the window. Counts rise by 3200 each round: 1600, 4800, 8000 and
// so on. Texts are reported only when new: the repeated "hello", the empty answer and the failed
// (nullopt) answer are not reported.
TEST(MouthAndEars, ListensRecognisesAndReportsOnlyNewTexts) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.asr->answers = {std::string("hello"), std::string("hello"), std::string(""), std::nullopt,
                               std::string("hello there")};
    controller.listen();
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Listening);
    for (int i = 0; i < 5; ++i) {
        controller.chunk(1600);
        controller.chunk(1600); // within 500 ms of the last recognition: only buffered
        controller.clock->ms += 500;
    }
    EXPECT_EQ(controller.texts, (std::vector<std::string>{"hello", "hello there"}));
    EXPECT_EQ(controller.asr->sampleCounts, (std::vector<std::size_t>{1600, 4800, 8000, 11200, 14400}));
    // The failed fourth recognition was logged and cleared the busy flag like the others.
    EXPECT_EQ(controller.busy, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));

    runTask(controller.mouth->stopListening());
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Stopped);
}

// 3200 bytes is 1600 samples, and the recognition answers 300 ms later. By then the stream has
// ended, so its text is dropped, but the busy flag still goes on and off.
TEST(MouthAndEars, DropsTextsRecognisedAfterTheStreamEnded) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.asr->delay = 300ms;
    controller.asr->answers = {std::string("late words")};
    controller.listen();
    QByteArray chunk(3200, '\x10');
    controller.recorder->listener.onChunk(chunk);
    runTask(controller.mouth->stopListening()); // ends the stream, then waits for the recognition
    EXPECT_TRUE(controller.texts.empty());
    EXPECT_EQ(controller.busy, (std::vector<bool>{true, false}));
}

// `speak` stops the recorder before it starts speaking. The completion stays pending until the
// synthesiser's completion event fires, and a success passes nullopt.
TEST(MouthAndEars, SpeakingStopsListeningFirstAndCompletesOnTheSynthesiserEvent) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.listen();
    std::optional<std::optional<std::string>> completed;
    runTask(controller.mouth->speak("How are you?", [&completed](const auto& failure) { completed = failure; }));
    EXPECT_FALSE(controller.recorder->running);
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Speaking);
    runTask(QCoro::sleepFor(1ms));
    EXPECT_EQ(controller.synthesizer->calls.back(), "speak How are you?");
    EXPECT_FALSE(completed);
    controller.synthesizer->completion();
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed, std::nullopt);
    EXPECT_EQ(controller.states,
              (std::vector<MouthAndEarsState>{MouthAndEarsState::Stopped, MouthAndEarsState::Listening,
                                              MouthAndEarsState::Stopped, MouthAndEarsState::Speaking,
                                              MouthAndEarsState::Stopped}));
    // `stopAll` while stopped reports no new state.
    runTask(controller.mouth->stopAll()); // stopped: nothing happens
    EXPECT_EQ(controller.states.size(), 5u);
}

// The answer check hears espeak-ng say the text in the learning language's voice
// (the speech the lesson validator checks with) and keeps that speech in a folder
// of the controller's own, since the temporary folder is shared with every user
// and program; the folder goes with the controller.
TEST(MouthAndEars, TtsAndAsrRecognisesEspeakSpeechAndKeepsItPrivatelyWhileTheControllerLives) {
    // "de" is matched by the installed de-DE language.
    Controller controller("de");
    controller.synthesizer->languageNames = {"de-DE"};
    runTask(controller.mouth->initialize());
    controller.asr->answers = {std::string("danke schön")};
    const auto result = runTask(controller.mouth->ttsAndAsr("Danke schön"));
    EXPECT_EQ(result.text, "danke schön");
    EXPECT_TRUE(isEspeakSpeechOf(controller.asr->lastSamples, "de", "Danke schön"));

    const QDir shared(controller.folders->dir.path());
    const QStringList own = shared.entryList({QStringLiteral("orvalo-answer-check-*")}, QDir::Dirs);
    ASSERT_EQ(own.size(), 1) << shared.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
    EXPECT_EQ(shared.entryList(QDir::Files), QStringList()) << "nothing in the shared folder itself";
    const QString folder = shared.filePath(own.front());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(folder).permissions() & others) << "only its owner may enter it";
    const QString wav = folder + "/tts.wav";
    // A PCM WAV file is a 44-byte header plus two bytes per 16-bit sample.
    const qint64 wavBytes = 44 + 2 * static_cast<qint64>(controller.asr->lastSamples.size());
    // The WAV file is written in the background, so the test polls for up to about a second until
    // it reaches its full size.
    for (int wait = 0; wait < 100 && QFileInfo(wav).size() != wavBytes; ++wait)
        runTask(QCoro::sleepFor(10ms));
    EXPECT_EQ(QFileInfo(wav).size(), wavBytes);

    controller.mouth->dispose();
    controller.mouth.reset();
    // The folder is removed when the controller is destroyed, which may be later than `reset`
    // while the background write still holds it.
    for (int wait = 0; wait < 100 && QFileInfo::exists(folder); ++wait)
        runTask(QCoro::sleepFor(10ms)); // the end of the write may still hold the controller
    EXPECT_FALSE(QFileInfo::exists(folder)) << "removed with the controller";
}

// A refused text calls the completion once with the error text, ends in Stopped and leaves no
// pending synthesiser completion.
TEST(MouthAndEars, ARefusedTextEndsInStoppedAndTellsTheCompletion) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.synthesizer->speakFailure = "The speech synthesiser does not work";
    std::vector<std::optional<std::string>> completions;
    testing::internal::CaptureStdout();
    runTask(controller.mouth->speak("Hello", [&completions](const auto& failure) { completions.push_back(failure); }));
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(completions, (std::vector<std::optional<std::string>>{
                               "Exception: The speech synthesiser does not work"}));
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Stopped);
    EXPECT_NE(logged.find("Speaking failed: 'Hello': Exception: The speech synthesiser does not work"),
              std::string::npos);
    EXPECT_FALSE(controller.synthesizer->completion); // no late completion can end a later text
    EXPECT_EQ(completions.size(), 1u);

    controller.synthesizer->speakFailure.clear(); // the next text is said as usual
    // After a failure, the next text is spoken and completed as usual.
    runTask(controller.mouth->speak("Again", [&completions](const auto& failure) { completions.push_back(failure); }));
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Speaking);
    controller.synthesizer->completion();
    EXPECT_EQ(completions.back(), std::nullopt);
}

// The recorder's start failure is logged and rethrown from `startListening`, and the state returns
// to Stopped so listening can start again later.
TEST(MouthAndEars, ARecorderThatCannotStartFailsTheListening) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.recorder->startFailure = "No microphone";
    testing::internal::CaptureStdout();
    try {
        controller.listen();
        ADD_FAILURE() << "listening without a microphone";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.toString(), "Exception: No microphone");
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Listening stream error: Exception: No microphone"),
              std::string::npos);
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Stopped);

    controller.recorder->startFailure.clear();
    controller.listen();
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Listening);
}

TEST(MouthAndEars, UnreadablePreferencesFallBackToTheDefaultsAndAreRewritten) {
    struct Case {
        std::string key;
        std::string stored;
    };
    // A malformed JSON text, a name of the wrong type, a JSON array and a text in place of a
    // number must each be logged, removed and replaced by the default.
    const std::vector<Case> cases{{"ttsVoice-en", "{oops"},
                                  {"ttsVoice-en", R"({"name":3,"locale":"en-US"})"},
                                  {"ttsVoice-en", "[]"},
                                  {"ttsSpeed", "fast"}};
    for (const auto& [key, stored] : cases) {
        SCOPED_TRACE(key + "=" + stored);
        Controller controller;
        controller.synthesizer->voiceList = {{{"name", "Joe"}, {"locale", "en-US"}}};
        controller.preferences->strings[key] = stored;
        testing::internal::CaptureStdout();
        runTask(controller.mouth->initialize());
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Stopped);
        EXPECT_EQ(controller.mouth->ttsVoice, nullptr);
        EXPECT_DOUBLE_EQ(controller.mouth->ttsSpeed, MouthAndEars::kDefaultTtsSpeed);
        EXPECT_NE(logged.find("Unreadable preference " + key + " replaced by the default: "), std::string::npos)
            << logged;
        EXPECT_FALSE(controller.preferences->strings.contains(key));
        if (key == "ttsSpeed") {
            // The speed default is written back as a number, replacing the unreadable text.
            EXPECT_EQ(controller.preferences->numbers.at(key), MouthAndEars::kDefaultTtsSpeed);
        }
        // No voice is set, because the stored voice was unreadable.
        EXPECT_EQ(controller.synthesizer->calls,
                  (std::vector<std::string>{"language en-US", "rate 0.400000"})); // no voice set
    }
}

// A failed rewrite is logged, and this run still uses the default and reaches Stopped.
TEST(MouthAndEars, AnUnwritablePreferenceIsStillReplacedForThisRun) {
    Controller controller;
    controller.preferences->strings["ttsSpeed"] = "fast";
    controller.preferences->failWrites = true;
    testing::internal::CaptureStdout();
    runTask(controller.mouth->initialize());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to rewrite preference ttsSpeed: Exception: disk full"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(controller.mouth->ttsSpeed, MouthAndEars::kDefaultTtsSpeed);
    EXPECT_EQ(controller.mouth->state, MouthAndEarsState::Stopped);
}

// The owner (a screen) may drop the controller at any moment; nothing it
// started may then touch it, and what it started still ends.
TEST(MouthAndEars, DroppedWhileSpeakingTheCompletionIsIgnored) {
    // Speaking holds no strong reference, so dropping the pointer frees the controller at once,
    // and the later completion event calls nothing.
    Controller controller;
    runTask(controller.mouth->initialize());
    bool completed = false;
    runTask(controller.mouth->speak("Hello", [&completed](const auto&) { completed = true; }));
    const std::weak_ptr<MouthAndEars> weak = controller.mouth;
    controller.mouth.reset();
    EXPECT_TRUE(weak.expired());
    controller.synthesizer->completion();
    EXPECT_FALSE(completed);
}

// The running recognition keeps the controller alive for its 50 ms. After that, chunks, amplitude
// readings and the end of the stream reach nothing, so only the first recognition's busy pair is
// recorded.
TEST(MouthAndEars, DroppedWhileListeningTheRecorderReachesNothing) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.asr->delay = 50ms;
    controller.asr->answers = {std::string(""), std::string("never heard")};
    controller.listen();
    controller.recorder->listener.onChunk(QByteArray(3200, '\x10')); // a recognition starts
    const std::weak_ptr<MouthAndEars> weak = controller.mouth;
    controller.mouth.reset();
    EXPECT_FALSE(weak.expired()); // the recognition holds it until it ends
    runTask(QCoro::sleepFor(100ms));
    EXPECT_TRUE(weak.expired());
    controller.recorder->listener.onChunk(QByteArray(3200, '\x10'));
    controller.recorder->amplitude(-20.0);
    controller.recorder->listener.onDone();
    EXPECT_TRUE(controller.texts.empty());
    EXPECT_EQ(controller.busy, (std::vector<bool>{true, false}));
}

// The stop coroutine is taken before the pointer is dropped. It still ends in Stopped and frees
// the controller when it finishes.
TEST(MouthAndEars, DroppedWhileStoppingTheStopStillEnds) {
    Controller controller;
    runTask(controller.mouth->initialize());
    controller.asr->delay = 100ms;
    controller.listen();
    controller.recorder->listener.onChunk(QByteArray(3200, '\x10'));
    auto stopping = controller.mouth->stopListening();
    const std::weak_ptr<MouthAndEars> weak = controller.mouth;
    controller.mouth.reset();
    runTask(std::move(stopping));
    EXPECT_EQ(controller.states.back(), MouthAndEarsState::Stopped);
    EXPECT_TRUE(weak.expired());
}

// Uses the real detector from `OvASRBuilder`. With the gate on, a minute of silent chunks never
// starts a recognition or sets the busy flag.
TEST(MouthAndEars, WithTheSpeechGateSilenceIsNeverRecognisedButSpeechIs) {
    Controller controller("en", &OvASRBuilder::createVoiceActivity);
    runTask(controller.mouth->initialize());
    EXPECT_TRUE(controller.mouth->listenOnlyWhileISpeak) << "on by default";
    controller.listen();
    for (int i = 0; i < 600; ++i) { // a minute of 100 ms chunks
        controller.chunk(1600, 0);
        controller.clock->ms += 100;
    }
    EXPECT_TRUE(controller.asr->sampleCounts.empty());
    EXPECT_TRUE(controller.busy.empty());

    std::vector<float> speech;
    {
        EspeakSynthesizer espeak("en");
        speech = espeak.synthesize("Thank you, I'm good. How are you?").samples;
    }
    // espeak's float samples are scaled by 32000 into 16-bit values, in 1600-sample chunks. A last
    // partial chunk is left out.
    for (std::size_t start = 0; start + 1600 <= speech.size(); start += 1600) {
        QByteArray chunk(3200, '\0');
        for (std::size_t i = 0; i < 1600; ++i) {
            const auto sample = static_cast<std::int16_t>(speech[start + i] * 32000);
            std::memcpy(chunk.data() + 2 * i, &sample, 2);
        }
        controller.recorder->listener.onChunk(chunk);
        runTask(QCoro::sleepFor(5ms)); // time for the detector's answer
        controller.clock->ms += 100;
    }
    // The detector answers in its own time (much later under sanitizers): the
    // stream goes on, in silence, until the gate opens for the speech heard.
    for (int wait = 0; wait < 500 && controller.asr->sampleCounts.empty(); ++wait) {
        controller.chunk(1600, 0);
        controller.clock->ms += 100;
        runTask(QCoro::sleepFor(10ms));
    }
    EXPECT_FALSE(controller.asr->sampleCounts.empty());
    runTask(controller.mouth->stopListening());
    controller.mouth->dispose();
}

// With the gate off, silence is recognised on the 500 ms schedule, giving the same counts as
// without a detector: 1600, 4800, 8000.
TEST(MouthAndEars, WithTheSpeechGateSwitchedOffListensAsBefore) {
    Controller controller("en", &OvASRBuilder::createVoiceActivity);
    controller.preferences->strings[MouthAndEars::kListenOnlyWhileISpeakKey] = "false";
    runTask(controller.mouth->initialize());
    EXPECT_FALSE(controller.mouth->listenOnlyWhileISpeak);
    controller.listen();
    for (int i = 0; i < 3; ++i) {
        controller.chunk(1600, 0);
        controller.chunk(1600, 0);
        controller.clock->ms += 500;
    }
    EXPECT_EQ(controller.asr->sampleCounts, (std::vector<std::size_t>{1600, 4800, 8000}));

    // Setting the gate stores it as the text "true". A failed write is only logged, and the new
    // value is still applied.
    runTask(controller.mouth->setListenOnlyWhileISpeak(true));
    EXPECT_EQ(controller.preferences->strings[MouthAndEars::kListenOnlyWhileISpeakKey], "true");
    controller.preferences->failWrites = true;
    runTask(controller.mouth->setListenOnlyWhileISpeak(false)); // logged, not thrown
    EXPECT_FALSE(controller.mouth->listenOnlyWhileISpeak);
    runTask(controller.mouth->stopListening());
    controller.mouth->dispose();
}

// The scripted detector hears speech in non-zero chunks; 100 ms chunks, the
// clock moved by hand. A recognition starts on the first speech.
TEST(MouthAndEars, TheEndOfAnUtteranceIsRecognisedAtOnceWhenTheRecogniserIsIdle) {
    // The first chunk, at 10000 ms, starts a recognition of 1600 samples; the second, at 10100,
    // waits. The silent third chunk ends the utterance, and with the recogniser idle it is
    // recognised at once with all 4800 samples. Later silence starts nothing.
    const auto controller = listeningByLevel(true);
    controller->chunk(1600, 1000);
    controller->clock->ms += 100;
    controller->chunk(1600, 1000); // within the pause: waits
    controller->clock->ms += 100;
    controller->chunk(1600, 0); // the utterance ends, 200 ms after the last recognition
    EXPECT_EQ(controller->asr->sampleCounts, (std::vector<std::size_t>{1600, 4800}));
    controller->clock->ms += 1000;
    controller->chunk(1600, 0);
    EXPECT_EQ(controller->asr->sampleCounts.size(), 2u) << "quiet after it is not recognised";
    runTask(controller->mouth->stopListening());
    controller->mouth->dispose();
}

// The second chunk ends the utterance while the first recognition is still running. When that
// recognition ends, a second one covers both chunks, 3200 samples.
TEST(MouthAndEars, AnUtteranceEndingDuringARecognitionIsRecognisedAsSoonAsThatOneEnds) {
    const auto controller = listeningByLevel(true);
    controller->asr->delay = 100ms;
    controller->chunk(1600, 1000); // starts a recognition that takes 100 ms
    controller->chunk(1600, 0);    // the utterance ends while it runs
    EXPECT_EQ(controller->asr->sampleCounts, (std::vector<std::size_t>{1600}));
    // The clock stands still: only the end of the first recognition can start the second.
    for (int wait = 0; wait < 200 && controller->asr->sampleCounts.size() < 2; ++wait)
        runTask(QCoro::sleepFor(10ms));
    EXPECT_EQ(controller->asr->sampleCounts, (std::vector<std::size_t>{1600, 3200}));
    runTask(controller->mouth->stopListening());
    controller->mouth->dispose();
}

// With the gate off, chunks at 10000 through 10600 ms are recognised only at 10000 (1600 samples)
// and at 10500 (six chunks, 9600 samples), even though the utterance ended earlier.
TEST(MouthAndEars, WithTheSpeechGateOffTheEndOfAnUtteranceWaitsForThePause) {
    const auto controller = listeningByLevel(false);
    for (const std::int16_t level : {1000, 1000, 0, 0, 0, 0, 0}) {
        controller->chunk(1600, level);
        controller->clock->ms += 100;
    }
    EXPECT_EQ(controller->asr->sampleCounts, (std::vector<std::size_t>{1600, 9600}))
        << "at the start and 500 ms later, as without a detector";
    runTask(controller->mouth->stopListening());
    controller->mouth->dispose();
}
