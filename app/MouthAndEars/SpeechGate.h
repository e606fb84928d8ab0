#pragma once

#include "OvASR/OvVoiceActivityInterface.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvalo {

/// Decides whether the speech controller may recognise its window: only when
/// speech was detected in the audio received since the last recognition
/// started, so silence and noise are never recognised (Whisper writes words
/// for them). Every chunk goes to a voice-activity detector in the worker
/// process; its answers arrive later, in order. Without a detector, or once it
/// fails, or while switched off, the gate is always open. It also tells when
/// an utterance ends (the detector's speech gives way to quiet), so that the
/// finished answer is recognised without waiting for the next turn. Make it
/// with std::make_shared; lives on the UI thread.
class SpeechGate : public std::enable_shared_from_this<SpeechGate> {
public:
    /// `detector` may be null: the gate is then always open.
    explicit SpeechGate(std::shared_ptr<OvVoiceActivityInterface> detector);

    /// Switched off, every chunk may be recognised and nothing is sent to the detector.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    /// Whether the gate decides at all: switched on and with a working detector.
    bool isActive() const { return _enabled && _detector != nullptr; }

    /// A listening stream starts: nothing heard before counts.
    void startStream();
    /// The next chunk of the stream: 16-bit PCM in host byte order.
    void hear(const QByteArray& chunk);
    /// Whether a recognition may start now. Logs the first refusal after
    /// speech and the first consent after silence, not every refusal.
    bool mayRecognize();
    /// An utterance ended in audio that no recognition has heard yet.
    bool utteranceEnded() const { return isActive() && _utteranceEnded; }
    /// Off, ends of utterances are not told and do not open the gate.
    void setTellsUtteranceEnds(bool tells) { _tellsUtteranceEnds = tells; }
    /// Called when the detector reports the end of an utterance.
    void setUtteranceEndListener(std::function<void()> listener) { _onUtteranceEnded = std::move(listener); }
    /// A recognition starts now: from here on, only newer audio counts.
    void recognitionStarted();
    /// Releases the detector (not waited for).
    void dispose();

private:
    QCoro::Task<> _detect(std::vector<float> samples, std::uint64_t chunkNumber);
    void _detectorFailed(const std::string& failure);

    std::shared_ptr<OvVoiceActivityInterface> _detector;
    bool _enabled = true;
    std::uint64_t _chunksHeard = 0;
    std::uint64_t _chunksBeforeRecognition = 0;
    bool _speechSinceRecognition = false;
    /// The detector's last answer, in stream order.
    bool _speaking = false;
    bool _utteranceEnded = false;
    bool _tellsUtteranceEnds = true;
    std::function<void()> _onUtteranceEnded;
    bool _lastDecisionWasOpen = true;
};

} // namespace orvalo
