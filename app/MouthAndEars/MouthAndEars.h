#pragma once

#include "Async/ChangeNotifier.h"
#include "AudioWindow.h"
#include "MouthAndEarsState.h"
#include "OvASR/OvASRInterface.h"
#include "SpeechGate.h"
#include "TtsVoice.h"
#include "platform/AppFolders.h"
#include "platform/AudioRecorder.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvalo {

/// The devices and services a speech controller works with.
struct MouthAndEarsServices {
    std::shared_ptr<SpeechSynthesizer> synthesizer;
    std::shared_ptr<AudioRecorder> recorder;
    std::function<std::shared_ptr<Preferences>()> openPreferences;
    std::shared_ptr<const AppFolders> folders;
    std::function<QCoro::Task<std::shared_ptr<OvASRInterface>>(std::string language)> createAsr;
    std::shared_ptr<const Clock> clock;
    /// The voice-activity detector for the speech gate; when it fails, the
    /// controller recognises without the gate.
    std::function<QCoro::Task<std::shared_ptr<OvVoiceActivityInterface>>()> createVoiceActivity;
    /// Whether the gate's end of an utterance starts its recognition at once;
    /// false keeps only the pause between recognitions (the benchmark compares both).
    bool recognizeAtUtteranceEnd = true;
};

struct TtsAndAsrResult {
    std::string text;
};

/// Told how an utterance ended: nothing when it was said, else the failure's
/// text form ("Exception: " + message).
using SpeakCompletion = std::function<void(const std::optional<std::string>& failure)>;

/// The speech controller of a talking screen: says sentences through the
/// synthesiser and listens through the recorder, recognising the newest six
/// seconds again and again while the learner speaks. Never speaks and listens
/// at once. Everything runs on the UI thread. Make it with std::make_shared:
/// each operation holds the controller until it ends, so the owner may drop
/// it at any time; the devices' handlers hold it weakly.
class MouthAndEars : public std::enable_shared_from_this<MouthAndEars> {
public:
    static constexpr qint64 _minAsrIntervalMs = 500;
    static constexpr double kDefaultTtsSpeed = 0.4;
    static constexpr const char* kListenOnlyWhileISpeakKey = "listenOnlyWhileISpeak";

    MouthAndEars(std::function<void(bool)> inProgressCallback, std::string learningLang,
                 std::function<void(double)> amplitudeCallback,
                 std::function<void(MouthAndEarsState)> stateCallback, MouthAndEarsServices services);

    MouthAndEarsState state = MouthAndEarsState::Initializing;
    std::shared_ptr<Preferences> prefs;
    const std::string ttsVoiceKey;
    std::vector<TtsVoicePtr> ttsVoices;
    double ttsSpeed = kDefaultTtsSpeed;
    TtsVoicePtr ttsVoice;
    /// The voice of ttsVoices that speaks while none is chosen; absent when the synthesiser cannot tell.
    TtsVoicePtr defaultTtsVoice;
    /// Recognise only when speech was heard since the last recognition started.
    bool listenOnlyWhileISpeak = true;

    /// Throws orvalo::Exception when synthesis, recording or recognition cannot be set up.
    /// A stored voice or speed that cannot be read is replaced by the default.
    /// Also makes the process reuse large buffers (keepLargeBuffersForReuse), so
    /// that preparing each recognition does not stall the UI thread.
    QCoro::Task<> initialize();
    /// Hands `text` to the synthesiser. `onCompletion` runs once, when the
    /// synthesiser reports the end, or at once with the failure when it refuses
    /// the text; either way the state becomes Stopped.
    QCoro::Task<> speak(std::string text, SpeakCompletion onCompletion = {});
    QCoro::Task<> stopSpeaking();
    /// Throws orvalo::Exception, after logging it and setting Stopped, when the
    /// recorder cannot start (no microphone, for example).
    QCoro::Task<> startListening(std::function<void(const std::string&)> onTextRecognized);
    QCoro::Task<> stopListening();
    QCoro::Task<> stopAll();
    /// Recognises `text` as espeak-ng says it in the learning language's voice,
    /// the speech the lesson validator checks with. Keeps the speech as "tts.wav"
    /// in a folder of the controller's own, removed with the controller. Throws
    /// orvalo::Exception when espeak-ng cannot say it or the recogniser fails.
    QCoro::Task<TtsAndAsrResult> ttsAndAsr(std::string text);
    /// The voice that speaks: the chosen one, else the default; absent when neither is known.
    TtsVoicePtr speakingTtsVoice() const { return ttsVoice ? ttsVoice : defaultTtsVoice; }
    /// Never fail: a failure is logged.
    QCoro::Task<> setTtsVoice(TtsVoicePtr voice);
    QCoro::Task<> setTtsSpeed(double rate);
    QCoro::Task<> setListenOnlyWhileISpeak(bool on);
    /// Also drops every handler an owner gave, so that none keeps the controller alive.
    void dispose();
    /// Told once, with the reason, when the recogniser can answer nothing more
    /// (its worker ended); listening goes on without recognition meanwhile.
    void setRecognizerLostHandler(std::function<void(const std::string& reason)> handler);
    /// A new recogniser in place of the lost one; throws orvalo::Exception when it cannot be made.
    QCoro::Task<> restartRecognizer();
    /// Asked by initialize() when the recognition model is not installed; true
    /// once it has been installed meanwhile, and the recogniser is made again.
    /// Without it, or when it gives false, initialize() throws ModelNotInstalled.
    using ModelInstaller = std::function<QCoro::Task<bool>()>;
    void setModelInstaller(ModelInstaller installer);

    /// PCM bytes (host order) as samples / 32678, scaled so the peak reaches 0.8
    /// when the gain needed lies strictly between 1 and 100.
    static std::vector<float> _preprocessAudio(const QByteArray& window);
    /// One chunk of the recorder's PCM stream.
    void _sendDataToAsr(const QByteArray& chunk);
    /// Starts a recognition of the window when one is due: after the pause
    /// between recognitions, or at once when an utterance ended.
    void _recognizeIfDue();
    /// While listening, recognises an utterance that ended and was not heard yet.
    void _recognizeFinishedUtterance();

private:
    QCoro::Task<> _initTTS();
    QCoro::Task<std::vector<TtsVoicePtr>> _getVoices();
    void _restoreTtsSpeed();
    void _restoreTtsVoice();
    /// The voice of ttsVoices with these keyAttrs, or null.
    TtsVoicePtr _voiceWithKeyAttrs(const SpeechSynthesizer::VoiceAttributes& keyAttrs) const;
    /// Throws when `stored` is not a JSON object of texts.
    SpeechSynthesizer::VoiceAttributes _voiceAttributesOf(const std::string& stored) const;
    /// Logs one line and stores the default in place of what could not be read.
    void _replaceUnreadablePreference(const std::string& key, const std::exception& unreadable,
                                      const std::function<void()>& rewrite);
    QCoro::Task<> _initRecorder();
    QCoro::Task<> _initSpeechGate();
    QCoro::Task<std::shared_ptr<OvASRInterface>> _createAsrInstallingModel();
    QCoro::Task<> _startRecording();
    QCoro::Task<> _recognize(std::vector<float> samples);
    QCoro::Task<> _waitToBecomeStopped();
    void _setState(MouthAndEarsState newState);
    void _setListening(bool listening);
    void _setAsrInProgress(bool inProgress);
    void _textRecognizedCallback(const std::string& text);
    /// Tells the completion of the utterance being said, once.
    void _completeSpeaking(const std::optional<std::string>& failure);
    /// Where ttsAndAsr keeps its speech; made on first use.
    QString _answerCheckWavPath();
    qint64 _nowMs() const;

    std::function<void(bool)> _inProgressCallback;
    std::string _learningLang;
    std::function<void(double)> _amplitudeCallback;
    std::function<void(MouthAndEarsState)> _stateCallback;
    MouthAndEarsServices _services;
    std::shared_ptr<AudioRecorder> _audioRecorder;
    std::optional<RecordConfig> _recordConfig;
    std::shared_ptr<OvASRInterface> _asr;
    /// The recogniser whose worker ended, until a new one replaces it.
    std::shared_ptr<OvASRInterface> _lostAsr;
    QRegularExpression _ttsLangPattern;
    std::function<void(const std::string&)> _onTextRecognized;
    /// Held here, not by the synthesiser's handler, and dropped once told: a
    /// completion may hold what holds this controller.
    SpeakCompletion _speakCompletion;
    std::unique_ptr<QTemporaryDir> _answerCheckFolder;
    std::function<void(const std::string&)> _onRecognizerLost;
    ModelInstaller _installModel;
    bool _isListening = false;
    bool _asrInProgress = false;
    std::string _lastRecognizedText;
    qint64 _lastAsrEndMs = 0;
    AudioWindow _audioWindow;
    /// Told of every change of state, _isListening and _asrInProgress.
    ChangeNotifier _changes;
    /// Open (without a detector) until initialize() has made the real one.
    std::shared_ptr<SpeechGate> _speechGate = std::make_shared<SpeechGate>(nullptr);
};

} // namespace orvalo
