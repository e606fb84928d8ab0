/*
 * Counts every audio chunk and, while the gate is active, sends the chunk to the detector as a
 * detached task that holds the gate through shared_from_this. The answers update _speaking and set
 * the speech and utterance-end flags that mayRecognize reads. startStream and recognitionStarted
 * record the chunk count, so answers for chunks at or below it are ignored as already heard. The
 * first detector failure drops the detector, and from then on the gate stays open.
 */
#include "SpeechGate.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <cstring>

namespace orvalo {

namespace {

/// The detector wants the level as recorded: no gain.
std::vector<float> samplesOf(const QByteArray& chunk) {
    // An odd trailing byte is dropped. Each sample is copied out with memcpy, since the chunk's
    // data need not be aligned for int16_t, and dividing by 32768 scales it into −1 up to just
    // under 1.
    std::vector<float> samples(static_cast<std::size_t>(chunk.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, chunk.constData() + 2 * i, sizeof sample);
        samples[i] = sample / 32768.0f;
    }
    return samples;
}

} // namespace

SpeechGate::SpeechGate(std::shared_ptr<OvVoiceActivityInterface> detector) : _detector(std::move(detector)) {}

void SpeechGate::setEnabled(bool enabled) { _enabled = enabled; }

void SpeechGate::startStream() {
    _speechSinceRecognition = false;
    _speaking = false;
    _utteranceEnded = false;
    // Chunks counted so far belong to the previous stream, so their late answers are ignored.
    _chunksBeforeRecognition = _chunksHeard;
    _lastDecisionWasOpen = true;
    if (isActive())
        startDetached(_detector->resetVoiceActivity(), "Voice activity reset", _detector);
}

void SpeechGate::hear(const QByteArray& chunk) {
    ++_chunksHeard;
    if (isActive())
        startDetached(_detect(samplesOf(chunk), _chunksHeard), "Voice activity detection", shared_from_this());
}

QCoro::Task<> SpeechGate::_detect(std::vector<float> samples, std::uint64_t chunkNumber) {
    // Copied before suspending, because _detectorFailed or dispose may reset _detector while the
    // call is still pending.
    const std::shared_ptr<OvVoiceActivityInterface> detector = _detector;
    bool speech = false;
    std::optional<std::string> failure;
    try {
        // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
        auto detecting = detector->detectSpeech(OvRecognizeInput{std::move(samples), 16000});
        speech = co_await detecting;
    } catch (const std::exception& error) {
        failure = describeFailure(error);
    }
    if (failure) {
        _detectorFailed(*failure);
        co_return;
    }
    // _speaking is updated even for ignored chunks, so an end is judged against the true previous
    // answer: true followed by false gives ended.
    const bool ended = _speaking && !speech;
    _speaking = speech;
    if (chunkNumber <= _chunksBeforeRecognition)
        co_return; // a recognition already heard this chunk
    if (speech)
        _speechSinceRecognition = true;
    if (ended && _tellsUtteranceEnds) {
        _utteranceEnded = true;
        if (_onUtteranceEnded)
            _onUtteranceEnded();
    }
}

void SpeechGate::_detectorFailed(const std::string& failure) {
    if (!_detector)
        return; // already reported by an earlier chunk
    log("Voice activity detection failed, recognising without it: " + failure);
    _detector.reset();
}

bool SpeechGate::mayRecognize() {
    const bool open = !isActive() || _speechSinceRecognition || _utteranceEnded;
    if (open != _lastDecisionWasOpen)
        log(open ? "Speech heard: recognition resumes" : "No speech heard: recognition waits for speech");
    _lastDecisionWasOpen = open;
    return open;
}

void SpeechGate::recognitionStarted() {
    _speechSinceRecognition = false;
    _utteranceEnded = false;
    _chunksBeforeRecognition = _chunksHeard;
}

void SpeechGate::dispose() {
    if (!_detector)
        return;
    // Moved out first, so isActive turns false at once and a second dispose returns early.
    auto detector = std::move(_detector);
    startDetached(detector->dispose(), "Voice activity dispose", detector);
}

} // namespace orvalo
