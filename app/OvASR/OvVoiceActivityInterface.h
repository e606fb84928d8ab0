#pragma once

#include "OvRecognizeInput.h"

#include <QCoro/QCoroTask>

namespace orvalo {

/// Voice-activity detection as its owners see it: the audio of one listening
/// stream, part by part. Obtained from OvASRBuilder::createVoiceActivity.
/// Operations fail with an orvalo::Exception (WorkerError from the worker).
class OvVoiceActivityInterface {
public:
    virtual ~OvVoiceActivityInterface() = default;

    /// Feeds the next part of the stream (16 kHz samples); true when speech
    /// was detected in it.
    virtual QCoro::Task<bool> detectSpeech(OvRecognizeInput input) = 0;
    /// Starts a new stream: what came before no longer counts.
    virtual QCoro::Task<> resetVoiceActivity() = 0;
    /// Releases the detector. Callers need not wait for it; releasing twice is harmless.
    virtual QCoro::Task<> dispose() = 0;
};

} // namespace orvalo
