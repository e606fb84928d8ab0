#pragma once

#include "MouthAndEars/MouthAndEars.h"
#include "Support/Exception.h"
#include "support/MemoryPreferences.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <map>

// Stand-ins for the speech controller's devices and services.
namespace orvalo::test {

using namespace std::chrono_literals;

class ManualClock : public Clock {
public:
    qint64 ms = 1'000'000;
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms); }
};

class FakeSynthesizer : public SpeechSynthesizer {
public:
    std::vector<std::string> languageNames{"en-GB", "en-US", "English"};
    std::vector<VoiceAttributes> voiceList;
    /// The voice that speaks: the language's default as the test sets it, then the one setVoice chose.
    VoiceAttributes speaking;
    std::vector<std::string> calls;
    std::function<void()> completion;
    bool failSetters = false;
    std::string speakFailure;

    // Copies: QCoro 0.8 moves from an lvalue given to co_return.
    QCoro::Task<std::vector<std::string>> languages() override { co_return std::vector(languageNames); }
    QCoro::Task<> setLanguage(std::string language) override { calls.push_back("language " + language); co_return; }
    QCoro::Task<std::vector<VoiceAttributes>> voices() override { co_return std::vector(voiceList); }
    QCoro::Task<> setRate(double rate) override {
        if (failSetters)
            throw Exception("engine gone");
        calls.push_back("rate " + std::to_string(rate));
        co_return;
    }
    QCoro::Task<> setVoice(VoiceAttributes voice) override {
        if (failSetters)
            throw Exception("engine gone");
        calls.push_back("voice " + voice["name"]);
        speaking = std::move(voice);
        co_return;
    }
    QCoro::Task<VoiceAttributes> currentVoice() override { co_return VoiceAttributes(speaking); }
    QCoro::Task<> speak(std::string text) override {
        if (!speakFailure.empty())
            throw Exception(speakFailure);
        calls.push_back("speak " + text);
        co_return;
    }
    QCoro::Task<> stop() override { calls.push_back("stop"); co_return; }
    void setCompletionHandler(std::function<void()> handler) override { completion = std::move(handler); }
};

class FakeRecorder : public AudioRecorder {
public:
    bool device = true;
    bool permission = true;
    bool pcmSupported = true;
    RecorderListener listener;
    bool running = false;
    std::string startFailure;

    QCoro::Task<bool> hasInputDevice() override { co_return device; }
    QCoro::Task<bool> hasPermission() override { co_return permission; }
    QCoro::Task<bool> isEncoderSupported(AudioEncoder encoder) override {
        co_return encoder == AudioEncoder::Pcm16bits ? pcmSupported
                                                     : encoder == AudioEncoder::Opus || encoder == AudioEncoder::Wav;
    }
    QCoro::Task<> startStream(RecordConfig, RecorderListener newListener) override {
        if (!startFailure.empty())
            throw Exception(startFailure);
        listener = std::move(newListener);
        running = true;
        co_return;
    }
    QCoro::Task<> stop() override {
        if (running) {
            running = false;
            listener.onDone();
        }
        co_return;
    }
    void onStateChanged(std::function<void(const std::string&)>) override {}
    void onAmplitude(std::chrono::milliseconds, std::function<void(double)> handler) override { amplitude = handler; }
    std::function<void(double)> amplitude;
};

using FakePreferences = MemoryPreferences;

/// A recogniser that answers from a script; a scripted failure throws.
class ScriptedAsr : public OvASRInterface {
public:
    std::deque<std::optional<std::string>> answers;
    std::vector<std::size_t> sampleCounts;
    /// What the last recognition heard.
    std::vector<float> lastSamples;
    std::chrono::milliseconds delay{0};

    QCoro::Task<std::string> recognize(OvRecognizeInput input) override {
        sampleCounts.push_back(input.samples.size());
        lastSamples = input.samples;
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        auto answer = answers.empty() ? std::optional<std::string>("") : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (!answer)
            throw Exception("Worker died");
        co_return *answer;
    }
    /// False makes it a recogniser whose worker ended.
    bool alive = true;
    bool usable() const override { return alive; }
    /// The texts given to tts, in order.
    std::vector<std::string> ttsTexts;

    QCoro::Task<OvRecognizeInput> tts(std::string text) override {
        ttsTexts.push_back(text);
        co_return OvRecognizeInput{std::vector<float>(16, 0.0f), 16000};
    }
    QCoro::Task<> dispose() override { co_return; }
};

class TempFolders : public AppFolders {
public:
    QTemporaryDir dir;
    QString cachePath() const override { return dir.path(); }
    QString temporaryPath() const override { return dir.path(); }
    QString dataPath() const override { return dir.path(); }
};

/// A detector factory that always fails: the speech controller then listens without its gate.
inline QCoro::Task<std::shared_ptr<OvVoiceActivityInterface>> withoutVoiceActivity() {
    throw Exception("No voice-activity detector in this test");
    co_return std::shared_ptr<OvVoiceActivityInterface>();
}

/// Speech services made of the fakes above; the recogniser is `asr`.
struct FakeSpeechServices {
    std::shared_ptr<FakeSynthesizer> synthesizer = std::make_shared<FakeSynthesizer>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<ScriptedAsr> asr = std::make_shared<ScriptedAsr>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TempFolders> folders = std::make_shared<TempFolders>();

    /// Reads the fields above when used, so a test may replace them; keep this object alive meanwhile.
    MouthAndEarsServices services() {
        return MouthAndEarsServices{synthesizer, recorder, [this] { return preferences; }, folders,
                                    [this](std::string) -> QCoro::Task<std::shared_ptr<OvASRInterface>> {
                                        ++asrCreations;
                                        co_return std::shared_ptr<OvASRInterface>(asr);
                                    },
                                    clock, createVoiceActivity};
    }
    /// No voice-activity detector unless a test gives one: the controller then
    /// recognises without the speech gate.
    decltype(MouthAndEarsServices::createVoiceActivity) createVoiceActivity = &withoutVoiceActivity;
    /// How many recognisers services() has given.
    int asrCreations = 0;
};

} // namespace orvalo::test
