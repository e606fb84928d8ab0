/*
 * Speech controller: initialize() opens preferences, picks the synthesiser's language, rate and
 * voice, checks the recorder, makes the recogniser (offering to install its model) and builds the
 * speech gate, then sets Stopped. speak(), startListening() and the stop methods move the
 * controller between Speaking, Listening and Stopped, waiting on _changes until state,
 * _isListening or _asrInProgress settle. While listening, each recorder chunk goes into the audio
 * window and the gate, and _recognizeIfDue starts at most one detached recognition of the whole
 * window at a time. Device handlers hold the controller weakly, while public coroutines hold it
 * through shared_from_this until they end.
 */
#include "MouthAndEars.h"

#include "Async/DetachedTask.h"
#include "Languages/Languages.h"
#include "LessonModel/JsonText.h"
#include "OvASR/EspeakSynthesizer.h"
#include "OvASR/ModelNotInstalled.h"
#include "Support/Exception.h"
#include "Support/LargeBufferReuse.h"
#include "Support/Log.h"
#include "WavHelpers/WavHelpers.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace orvalo {
namespace {

using namespace std::chrono_literals;

// Inclusive range a stored speed must lie in; anything outside falls back to kDefaultTtsSpeed.
constexpr double kMinTtsSpeed = 0.1;
constexpr double kMaxTtsSpeed = 1.0;
// Each 16-bit sample is divided by this in _preprocessAudio.
constexpr double kSampleDivisor = 32678.0;
// The peak _preprocessAudio's gain aims for; a peak of 2614 gives a gain of about 10.
constexpr double kTargetPeak = 26142.4; // 0.8 × the divisor

// Only logged, when Pcm16bits is missing, to show which encoders the platform offers.
const std::vector<AudioEncoder> kEncodersToReport{
    AudioEncoder::AacLc, AudioEncoder::AacEld, AudioEncoder::AacHe, AudioEncoder::AmrNb, AudioEncoder::AmrWb,
    AudioEncoder::Opus,  AudioEncoder::Flac,   AudioEncoder::Wav,   AudioEncoder::Pcm16bits};

/// espeak-ng's speech of `text`, made on a pool thread: a sentence takes it up to a tenth of a second.
QCoro::Task<OvRecognizeInput> espeakSpeech(std::string language, std::string text) {
    // The pool thread cannot throw into the coroutine, so its exception travels back in here and
    // is rethrown on the awaiting thread.
    struct Outcome {
        OvRecognizeInput speech;
        std::exception_ptr failure;
    };
    // The lambda owns the moved strings, since it runs on another thread after this coroutine
    // suspends.
    auto synthesizing = QtConcurrent::run([language = std::move(language), text = std::move(text)] {
        Outcome outcome;
        try {
            // A new synthesiser is made for each call.
            outcome.speech = EspeakSynthesizer(language).synthesizeAnswer(text);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await synthesizing;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(outcome.speech);
}

// The first `count` texts joined by ", "; {"a","b","c"} with count 2 gives "a, b", and an empty
// list gives "".
std::string joined(const std::vector<std::string>& texts, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < texts.size() && i < count; ++i)
        result += (i == 0 ? "" : ", ") + texts[i];
    return result;
}

} // namespace

// ttsVoiceKey is declared before _learningLang, so it is built from the parameter before that is
// moved away; likewise _services is initialised before _audioRecorder copies its recorder.
MouthAndEars::MouthAndEars(std::function<void(bool)> inProgressCallback, std::string learningLang,
                           std::function<void(double)> amplitudeCallback,
                           std::function<void(MouthAndEarsState)> stateCallback, MouthAndEarsServices services)
    : ttsVoiceKey("ttsVoice-" + learningLang), _inProgressCallback(std::move(inProgressCallback)),
      _learningLang(std::move(learningLang)), _amplitudeCallback(std::move(amplitudeCallback)),
      _stateCallback(std::move(stateCallback)), _services(std::move(services)),
      _audioRecorder(_services.recorder) {}

// The injected clock; _recognizeIfDue and _recognize compare these milliseconds to space
// recognitions.
qint64 MouthAndEars::_nowMs() const { return _services.clock->now().toMSecsSinceEpoch(); }

void MouthAndEars::_setState(MouthAndEarsState newState) {
    // Setting the current state again does nothing: no log, no notification, no callback.
    if (newState == state)
        return;
    log("Setting state to " + toString(newState));
    state = newState;
    // Waiters on _changes are woken before the owner's callback runs.
    _changes.notify();
    if (_stateCallback)
        _stateCallback(newState);
}

void MouthAndEars::_setListening(bool listening) {
    // Notifies even when the value is unchanged; stopListening waits for false here.
    _isListening = listening;
    _changes.notify();
}

void MouthAndEars::_setAsrInProgress(bool inProgress) {
    _asrInProgress = inProgress;
    _changes.notify();
    // The owner hears every call, including one that repeats the current value.
    if (_inProgressCallback)
        _inProgressCallback(inProgress);
}

QCoro::Task<> MouthAndEars::initialize() {
    // Keeps the controller alive across the awaits below.
    const auto self = shared_from_this();
    // prefs is set before anything can fail, so a second call throws even after a first one that
    // failed part way; a failure leaves the state at Initializing.
    if (prefs)
        throw Exception("The speech controller is initialised already");
    prefs = _services.openPreferences();
    keepLargeBuffersForReuse();
    co_await _initTTS();
    co_await _initRecorder();
    _asr = co_await _createAsrInstallingModel();
    // Until this runs, _speechGate is the open gate without a detector.
    co_await _initSpeechGate();
    _setState(MouthAndEarsState::Stopped);
}

QCoro::Task<> MouthAndEars::_initSpeechGate() {
    // Anything but a stored "false", including nothing stored, turns the gate on.
    listenOnlyWhileISpeak = prefs->getString(kListenOnlyWhileISpeakKey) != "false";
    std::shared_ptr<OvVoiceActivityInterface> detector;
    try {
        auto creating = _services.createVoiceActivity();
        detector = co_await creating;
    } catch (const std::exception& failure) {
        // A missing detector is not fatal: the gate is made with a null one.
        log("Voice activity detection is not available, recognising without it: " + describeFailure(failure));
    }
    _speechGate = std::make_shared<SpeechGate>(std::move(detector));
    _speechGate->setEnabled(listenOnlyWhileISpeak);
    _speechGate->setTellsUtteranceEnds(_services.recognizeAtUtteranceEnd);
    // Weak, so the gate's listener does not keep the controller alive.
    const std::weak_ptr<MouthAndEars> self = weak_from_this();
    _speechGate->setUtteranceEndListener([self] {
        if (const auto controller = self.lock())
            controller->_recognizeFinishedUtterance();
    });
}

QCoro::Task<> MouthAndEars::_initTTS() {
    const LangProps* props = Languages::find(_learningLang);
    if (!props)
        throw Exception("Unsupported learning language: " + _learningLang);
    const std::string patternText(props->ttsLangPattern);
    // Case-insensitive; the same pattern picks the synthesiser language here and filters voices by
    // locale in _getVoices.
    _ttsLangPattern = QRegularExpression(QString::fromStdString(patternText),
                                         QRegularExpression::CaseInsensitiveOption);
    const std::vector<std::string> languages = co_await _services.synthesizer->languages();
    std::optional<std::string> selected;
    // The first matching language, in the synthesiser's order, wins.
    for (const auto& language : languages) {
        if (_ttsLangPattern.match(QString::fromStdString(language)).hasMatch()) {
            selected = language;
            break;
        }
    }
    if (!selected) {
        // The log lists every language, the thrown message only the first five.
        log("_initTTS() Unsupported lang " + patternText + ". availableLangs=" + joined(languages, languages.size()));
        throw Exception("Speech language not installed in OS. Please go to system settings and install " +
                        patternText + " TTS language. A few available langs: " + joined(languages, 5));
    }
    log("_initTTS(): selectedLang=" + *selected);
    co_await _services.synthesizer->setLanguage(*selected);
    // Voices are asked for after setLanguage, so they belong to the chosen language.
    ttsVoices = co_await _getVoices();
    // Speed is restored and applied before the voice; both read prefs, which initialize() has
    // opened.
    _restoreTtsSpeed();
    co_await _services.synthesizer->setRate(ttsSpeed);
    _restoreTtsVoice();
    // A restored voice is applied and defaultTtsVoice stays null.
    if (ttsVoice) {
        co_await _services.synthesizer->setVoice(ttsVoice->keyAttrs());
        co_return;
    }
    // Nothing chosen: the settings show the voice the language starts with rather than a placeholder.
    SpeechSynthesizer::VoiceAttributes speaking = co_await _services.synthesizer->currentVoice();
    // Null when no voice of ttsVoices has exactly the current voice's name and locale as key
    // attributes.
    defaultTtsVoice = _voiceWithKeyAttrs({{"name", speaking["name"]}, {"locale", speaking["locale"]}});
}

QCoro::Task<std::vector<TtsVoicePtr>> MouthAndEars::_getVoices() {
    std::vector<TtsVoicePtr> voices;
    for (auto& attributes : co_await _services.synthesizer->voices()) {
        // One voice without name or locale aborts the whole list, and so initialize().
        if (!attributes.contains("name") || !attributes.contains("locale"))
            throw Exception("The speech synthesiser reported a voice without name or locale");
        auto voice = std::make_shared<TtsVoice>();
        voice->name = attributes.at("name");
        voice->locale = attributes.at("locale");
        // name and locale are copied out before the attributes are moved into the voice.
        voice->attributes = std::move(attributes);
        // Only voices whose locale matches the language pattern are offered.
        if (_ttsLangPattern.match(QString::fromStdString(voice->locale)).hasMatch())
            voices.push_back(std::move(voice));
    }
    co_return voices;
}

void MouthAndEars::_restoreTtsSpeed() {
    std::optional<double> stored;
    try {
        stored = prefs->getDouble("ttsSpeed");
    } catch (const std::exception& unreadable) {
        // An unreadable value leaves `stored` empty, so the default is used below.
        _replaceUnreadablePreference("ttsSpeed", unreadable,
                                     [this] { prefs->setDouble("ttsSpeed", kDefaultTtsSpeed); });
    }
    // A readable but out-of-range value, such as 1.5 or 0.05, also gives the default, yet stays
    // stored; 0.1 and 1.0 are accepted.
    const bool valid = stored && !std::isnan(*stored) && *stored >= kMinTtsSpeed && *stored <= kMaxTtsSpeed;
    ttsSpeed = valid ? *stored : kDefaultTtsSpeed;
}

SpeechSynthesizer::VoiceAttributes MouthAndEars::_voiceAttributesOf(const std::string& stored) const {
    const Json keyAttrs = parseJsonObjectText(stored);
    SpeechSynthesizer::VoiceAttributes attributes;
    for (const auto& [key, value] : keyAttrs.items()) {
        // {"name":"x","locale":1} throws a TypeError naming ttsVoiceKey + ".locale".
        if (!value.is_string())
            throw TypeError(ttsVoiceKey + "." + key + ": expected a string, got " + value.type_name());
        attributes[key] = value.get<std::string>();
    }
    return attributes;
}

void MouthAndEars::_replaceUnreadablePreference(const std::string& key, const std::exception& unreadable,
                                                const std::function<void()>& rewrite) {
    log("Unreadable preference " + key + " replaced by the default: " + describeFailure(unreadable));
    try {
        // A failing rewrite is only logged, so restoring goes on with the default.
        rewrite();
    } catch (const std::exception& failure) {
        log("Failed to rewrite preference " + key + ": " + describeFailure(failure));
    }
}

void MouthAndEars::_restoreTtsVoice() {
    const std::optional<std::string> stored = prefs->getString(ttsVoiceKey);
    // Nothing stored leaves ttsVoice null, and _initTTS then looks up defaultTtsVoice.
    if (!stored)
        return;
    SpeechSynthesizer::VoiceAttributes wanted;
    try {
        wanted = _voiceAttributesOf(*stored);
    } catch (const std::exception& unreadable) {
        // The default is the synthesiser's own voice: nothing stored.
        _replaceUnreadablePreference(ttsVoiceKey, unreadable, [this] { prefs->remove(ttsVoiceKey); });
        return;
    }
    ttsVoice = _voiceWithKeyAttrs(wanted);
    // A stored voice no longer offered falls back to the first voice; with no voices ttsVoice
    // stays null.
    if (!ttsVoice && !ttsVoices.empty())
        ttsVoice = ttsVoices.front();
}

TtsVoicePtr MouthAndEars::_voiceWithKeyAttrs(const SpeechSynthesizer::VoiceAttributes& keyAttrs) const {
    for (const auto& voice : ttsVoices) {
        // Linear search; the first voice with equal key attributes is returned.
        if (voice->keyAttrs() == keyAttrs)
            return voice;
    }
    return nullptr;
}

QCoro::Task<> MouthAndEars::setTtsVoice(TtsVoicePtr voice) {
    const auto self = shared_from_this();
    // `voice` must not be null. ttsVoice changes before the synthesiser answers, so it stays
    // chosen even when setVoice fails; the preference is written only after success.
    ttsVoice = voice;
    try {
        co_await _services.synthesizer->setVoice(voice->keyAttrs());
        prefs->setString(ttsVoiceKey, voice->keyAttrsJson());
    } catch (const std::exception& failure) {
        log("Failed to set voice " + voice->keyAttrsJson() + ": " + describeFailure(failure));
    }
}

QCoro::Task<> MouthAndEars::setTtsSpeed(double rate) {
    const auto self = shared_from_this();
    // No range check here; an out-of-range speed is stored and later rejected by _restoreTtsSpeed.
    ttsSpeed = rate;
    try {
        co_await _services.synthesizer->setRate(rate);
        prefs->setDouble("ttsSpeed", rate);
    } catch (const std::exception& failure) {
        log("Failed to set speech rate " + std::to_string(rate) + ": " + describeFailure(failure));
    }
}

QCoro::Task<> MouthAndEars::setListenOnlyWhileISpeak(bool on) {
    listenOnlyWhileISpeak = on;
    // The gate changes at once; only the preference write can fail, and that is logged.
    _speechGate->setEnabled(on);
    try {
        prefs->setString(kListenOnlyWhileISpeakKey, on ? "true" : "false");
    } catch (const std::exception& failure) {
        log("Failed to store " + std::string(kListenOnlyWhileISpeakKey) + ": " + describeFailure(failure));
    }
    co_return;
}

QCoro::Task<> MouthAndEars::_initRecorder() {
    // A desktop without any microphone has nothing to grant permission for.
    if (!co_await _audioRecorder->hasInputDevice())
        throw Exception("No microphone found. Connect a microphone and try again.");
    if (!co_await _audioRecorder->hasPermission())
        throw Exception("No permissions for recording. Please add recording permissions and retry.");
    // The checks run in order, microphone, then permission, then encoder, each throwing with its
    // own message.
    if (!co_await _audioRecorder->isEncoderSupported(AudioEncoder::Pcm16bits)) {
        log("pcm16bits is not supported on this platform.");
        log("Supported encoders are:");
        for (const AudioEncoder encoder : kEncodersToReport) {
            if (co_await _audioRecorder->isEncoderSupported(encoder))
                log("- " + toString(encoder));
        }
        throw Exception("Encoder " + toString(AudioEncoder::Pcm16bits) +
                        " not supported. It looks like your device is not supported.");
    }
    // Default settings; _startRecording refuses to start while this is unset.
    _recordConfig = RecordConfig{};
    _audioRecorder->onStateChanged([](const std::string& recorderState) { log("Recorder state: " + recorderState); });
    // The recorder outlives no controller it reports to.
    const std::weak_ptr<MouthAndEars> weak = weak_from_this();
    // Levels arrive every 100 ms and reach the owner only while the controller lives.
    _audioRecorder->onAmplitude(100ms, [weak](double levelDb) {
        if (const auto controller = weak.lock(); controller && controller->_amplitudeCallback)
            controller->_amplitudeCallback(levelDb);
    });
}

QCoro::Task<> MouthAndEars::_waitToBecomeStopped() {
    // At most three seconds; a timeout is only logged and callers carry on.
    const bool stopped =
        co_await _changes.waitUntil([this] { return state == MouthAndEarsState::Stopped; }, 3s);
    if (!stopped)
        log("Not in Stopped state. Current state: " + toString(state));
}

QCoro::Task<> MouthAndEars::speak(std::string text, SpeakCompletion onCompletion) {
    const auto self = shared_from_this();
    // Listening and speaking are ended first, so the controller never does both.
    if (state == MouthAndEarsState::Listening)
        co_await stopListening();
    if (state == MouthAndEarsState::Speaking)
        co_await stopSpeaking();
    co_await _waitToBecomeStopped();
    _setState(MouthAndEarsState::Speaking);
    log("Starting speaking: '" + text + "'.");
    // Held on the controller; the synthesiser's handler only reaches it through the weak pointer.
    _speakCompletion = std::move(onCompletion);
    const std::weak_ptr<MouthAndEars> weak = self;
    _services.synthesizer->setCompletionHandler([weak, text] {
        const auto controller = weak.lock();
        if (!controller)
            return;
        log("Stopped speaking:  '" + text + "' onCompletionCallback: true.");
        // Stopped is set before the completion runs, so the completion may call speak() again.
        controller->_setState(MouthAndEarsState::Stopped);
        controller->_completeSpeaking(std::nullopt);
    });
    std::optional<std::string> failure;
    try {
        co_await _services.synthesizer->speak(text);
    } catch (const std::exception& error) {
        failure = describeFailure(error);
    }
    if (failure) {
        // No completion will come for this text; a late one must not end a later utterance.
        _services.synthesizer->setCompletionHandler({});
        log("Speaking failed: '" + text + "': " + *failure);
        _setState(MouthAndEarsState::Stopped);
        _completeSpeaking(failure);
    }
}

void MouthAndEars::_completeSpeaking(const std::optional<std::string>& failure) {
    // Cleared before it runs: each completion is told at most once, and one set by a nested
    // speak() survives.
    if (const SpeakCompletion completion = std::exchange(_speakCompletion, nullptr))
        completion(failure);
}

QCoro::Task<> MouthAndEars::stopSpeaking() {
    const auto self = shared_from_this();
    log("Asking the speech synthesiser to stop");
    co_await _services.synthesizer->stop();
    log("Speech synthesiser stop request done");
    // Stopped comes from the completion handler that speak() installed.
    co_await _waitToBecomeStopped();
}

QCoro::Task<> MouthAndEars::startListening(std::function<void(const std::string&)> onTextRecognized) {
    const auto self = shared_from_this();
    if (state == MouthAndEarsState::Listening)
        co_await stopListening();
    if (state == MouthAndEarsState::Speaking)
        co_await stopSpeaking();
    // The last text is cleared so the first result of this session is delivered even if it repeats
    // the previous session's.
    _onTextRecognized = std::move(onTextRecognized);
    _lastRecognizedText.clear();
    _audioWindow.clear();
    _speechGate->startStream();
    std::exception_ptr failure;
    try {
        log("startListening(): starting");
        co_await _startRecording();
    } catch (const std::exception& error) {
        log("Listening stream error: " + describeFailure(error));
        failure = std::current_exception();
    }
    // The state becomes Stopped before the error reaches the caller.
    if (failure) {
        _setState(MouthAndEarsState::Stopped);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> MouthAndEars::_startRecording() {
    if (!_recordConfig)
        throw Exception("The recorder is not set up");
    const std::weak_ptr<MouthAndEars> self = weak_from_this();
    RecorderListener listener;
    // Chunks reach the controller only while it lives.
    listener.onChunk = [self](const QByteArray& chunk) {
        if (const auto controller = self.lock())
            controller->_sendDataToAsr(chunk);
    };
    listener.onError = [](const std::string& error) { log("Error while listening. " + error); };
    // The recorder's end clears _isListening, which stopListening waits for.
    listener.onDone = [self] {
        log("Listening stream stopped.");
        if (const auto controller = self.lock())
            controller->_setListening(false);
    };
    co_await _audioRecorder->startStream(*_recordConfig, std::move(listener));
    // Listening is set only after startStream succeeds.
    _setListening(true);
    _setState(MouthAndEarsState::Listening);
}

void MouthAndEars::_sendDataToAsr(const QByteArray& chunk) {
    // The chunk enters the window and the gate before the due check, so a recognition sees it.
    _audioWindow.append(chunk);
    _speechGate->hear(chunk);
    _recognizeIfDue();
}

void MouthAndEars::_recognizeFinishedUtterance() {
    // Called when the gate reports an utterance's end and after each recognition.
    if (_isListening && _speechGate->utteranceEnded())
        _recognizeIfDue();
}

void MouthAndEars::_recognizeIfDue() {
    // One recognition at a time, none without a recogniser or with the lost one.
    if (_asrInProgress || !_asr || _asr == _lostAsr)
        return;
    // A finished utterance is recognised at once: the learner waits for it.
    const bool pauseOver = _nowMs() >= _lastAsrEndMs + _minAsrIntervalMs;
    // The gate may still refuse, for example while no speech was heard.
    if ((!pauseOver && !_speechGate->utteranceEnded()) || !_speechGate->mayRecognize())
        return;
    _speechGate->recognitionStarted();
    _setAsrInProgress(true);
    // The window is preprocessed here on the UI thread; the detached task holds the controller
    // until it ends.
    startDetached(_recognize(_preprocessAudio(_audioWindow.bytes())), "Recognition", shared_from_this());
}

QCoro::Task<> MouthAndEars::_recognize(std::vector<float> samples) {
    std::optional<std::string> text;
    std::optional<std::string> failureText;
    // A copy, so a restart during the await does not change which recogniser is judged below.
    const std::shared_ptr<OvASRInterface> asr = _asr;
    try {
        // Samples are handed over as 16000 per second.
        OvRecognizeInput input{std::move(samples), 16000};
        text = co_await asr->recognize(std::move(input));
    } catch (const std::exception& failure) {
        // A failed recognition must not stop listening for good.
        failureText = describeFailure(failure);
        log("Recognition failed: " + *failureText);
    }
    // Told once; no recognition is tried with it again (each would fail at once).
    if (failureText && !asr->usable() && asr == _asr) {
        _lostAsr = asr;
        if (_onRecognizerLost)
            _onRecognizerLost(*failureText);
    }
    // Set on failure too, so the next recognition waits the full pause.
    _lastAsrEndMs = _nowMs();
    // Empty results and a repeat of the last text are not delivered.
    if (text && !text->empty() && *text != _lastRecognizedText) {
        _lastRecognizedText = *text;
        _textRecognizedCallback(*text);
    }
    _setAsrInProgress(false);
    // In-progress is cleared first so that an utterance that ended during this recognition is
    // recognised now.
    _recognizeFinishedUtterance();
}

void MouthAndEars::_textRecognizedCallback(const std::string& text) {
    // Results that finish after listening stopped are dropped.
    if (state == MouthAndEarsState::Listening && _isListening && _onTextRecognized)
        _onTextRecognized(text);
}

std::vector<float> MouthAndEars::_preprocessAudio(const QByteArray& window) {
    // Two bytes per sample; an odd trailing byte is ignored.
    const qsizetype sampleCount = window.size() / 2;
    std::vector<float> samples(static_cast<std::size_t>(sampleCount));
    int peak = 0;
    for (qsizetype i = 0; i < sampleCount; ++i) {
        std::int16_t sample = 0;
        // memcpy avoids an unaligned read of the byte array.
        std::memcpy(&sample, window.constData() + 2 * i, sizeof sample); // host byte order
        // Widened to int before abs, so -32768 gives 32768.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
        samples[static_cast<std::size_t>(i)] = static_cast<float>(sample / kSampleDivisor);
    }
    if (peak == 0)
        return samples;
    // A peak of 200 needs a gain of about 130, above 100, so nothing is scaled; a peak of 30000
    // needs less than 1, also left alone. An all-zero window returns zeros.
    const double gain = kTargetPeak / peak;
    if (gain > 1.0 && gain < 100.0) {
        for (float& sample : samples)
            sample = static_cast<float>(sample * gain);
    }
    return samples;
}

QCoro::Task<> MouthAndEars::stopListening() {
    const auto self = shared_from_this();
    log("Calling _audioRecorder.stop()");
    // Stops the recorder, then waits, without a timeout, for its end to clear _isListening.
    co_await _audioRecorder->stop();
    log("Calling _audioRecorder.stop() done.");
    co_await _changes.waitUntil([this] { return !_isListening; });
    // A chunk that arrived just before the stream ended may start one more
    // recognition during the pause; that one is waited for as well.
    do {
        // Each pass waits for the running recognition, then 200 ms more for one a late chunk may
        // start.
        co_await _changes.waitUntil([this] { return !_asrInProgress; });
        co_await QCoro::sleepFor(200ms);
    } while (_asrInProgress);
    _setState(MouthAndEarsState::Stopped);
}

QCoro::Task<> MouthAndEars::stopAll() {
    const auto self = shared_from_this();
    // Does nothing when the state is already Stopped or still Initializing.
    if (state == MouthAndEarsState::Listening)
        co_await stopListening();
    if (state == MouthAndEarsState::Speaking)
        co_await stopSpeaking();
}

QCoro::Task<TtsAndAsrResult> MouthAndEars::ttsAndAsr(std::string text) {
    const auto self = shared_from_this();
    // Throws before any speech is made.
    if (!_asr)
        throw Exception("The speech recogniser is not ready");
    const std::shared_ptr<OvASRInterface> asr = _asr;
    auto synthesizing = espeakSpeech(_learningLang, text);
    OvRecognizeInput speech = co_await synthesizing;
    // An empty path, from a folder that could not be made, skips saving; saving runs detached and
    // recognition does not wait for it.
    const QString path = _answerCheckWavPath();
    if (!path.isEmpty())
        startDetached(saveToWavFile(speech.samples, path), "Saving " + path.toStdString(), self);
    log("originalText:   " + text);
    auto recognizing = asr->recognize(std::move(speech));
    const std::string recognized = co_await recognizing;
    log("recognizedText: " + recognized);
    co_return TtsAndAsrResult{recognized};
}

QString MouthAndEars::_answerCheckWavPath() {
    // Made once; when it is invalid every later call returns an empty path without trying again.
    if (!_answerCheckFolder) {
        // Private to this controller: the shared temporary folder is everybody's.
        _answerCheckFolder =
            std::make_unique<QTemporaryDir>(_services.folders->temporaryPath() + "/orvalo-answer-check-XXXXXX");
        if (!_answerCheckFolder->isValid())
            log("The speech of answer checks is not kept: " + _answerCheckFolder->errorString().toStdString());
    }
    return _answerCheckFolder->isValid() ? _answerCheckFolder->filePath(QStringLiteral("tts.wav")) : QString();
}

QCoro::Task<std::shared_ptr<OvASRInterface>> MouthAndEars::_createAsrInstallingModel() {
    const auto self = shared_from_this();
    // Kept outside the handler because a catch handler cannot contain co_await.
    std::optional<ModelNotInstalled> missing;
    try {
        auto creating = _services.createAsr(_learningLang);
        co_return co_await creating;
    } catch (const ModelNotInstalled& notInstalled) {
        // Without an installer the original ModelNotInstalled propagates.
        if (!_installModel)
            throw;
        missing = notInstalled;
    }
    log("The speech recognition model is not installed: offering to install it");
    auto installing = _installModel();
    // A refused or failed install rethrows the original error.
    if (!co_await installing)
        throw *missing;
    // A second failure here propagates to initialize().
    auto creating = _services.createAsr(_learningLang);
    co_return co_await creating;
}

void MouthAndEars::setModelInstaller(ModelInstaller installer) { _installModel = std::move(installer); }

void MouthAndEars::setRecognizerLostHandler(std::function<void(const std::string& reason)> handler) {
    _onRecognizerLost = std::move(handler);
}

QCoro::Task<> MouthAndEars::restartRecognizer() {
    const auto self = shared_from_this();
    const std::shared_ptr<OvASRInterface> lost = _asr;
    // The new recogniser is made first; if that throws, _asr and _lostAsr stay as they were.
    _asr = co_await _services.createAsr(_learningLang);
    _lostAsr.reset();
    log("A new speech recogniser replaces the lost one");
    if (lost)
        startDetached(lost->dispose(), "Releasing the lost recogniser", lost);
}

void MouthAndEars::dispose() {
    log("MouthAndEarsWhisper.dispose()");
    // _asr is released but not reset.
    if (_asr)
        startDetached(_asr->dispose(), "Releasing the recogniser", _asr);
    _speechGate->dispose();
    _audioRecorder.reset();
    // A late synthesiser completion can no longer reach this controller.
    _services.synthesizer->setCompletionHandler({});
    _speakCompletion = nullptr;
    _onTextRecognized = nullptr;
    _stateCallback = nullptr;
}

} // namespace orvalo
