#pragma once

#include "OvRecognizeInput.h"

#include <QCoro/QCoroTask>

#include <string>

namespace orvalo {

/// The recogniser as its owners see it. Obtained from OvASRBuilder::createAsr.
/// Operations fail with an orvalo::Exception (WorkerError from the worker).
class OvASRInterface {
public:
    virtual ~OvASRInterface() = default;

    /// The recognised text, unchanged (possibly empty).
    virtual QCoro::Task<std::string> recognize(OvRecognizeInput input) = 0;
    /// Speech synthesis; switched off: 16 silent samples at 16000 Hz.
    virtual QCoro::Task<OvRecognizeInput> tts(std::string text) = 0;
    /// Releases the model. Callers need not wait for it; releasing twice is harmless.
    virtual QCoro::Task<> dispose() = 0;
    /// False once the recogniser can answer nothing more (its worker ended): only a new one helps.
    virtual bool usable() const { return true; }
};

} // namespace orvalo
