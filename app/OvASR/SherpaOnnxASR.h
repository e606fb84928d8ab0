#pragma once

#include "OvASRInterface.h"
#include "OvSherpaOnnxASRConfig.h"
#include "SherpaOnnxRecognizer.h"

namespace orvalo {

/// The Whisper recogniser engine over sherpa-onnx behind the recogniser
/// interface, for in-process use (tests, benchmarks). The app runs the engine
/// in the orvalo-asr-worker process instead, because the library ends its
/// process on some bad models. Calling order: initialize once, then any
/// number of recognize/tts, then dispose.
class SherpaOnnxASR : public OvASRInterface {
public:
    /// Loads the model. Throws when called twice, for an unknown language or
    /// when sherpa-onnx cannot build the recogniser or its stream.
    QCoro::Task<> initialize(OvSherpaOnnxASRConfig config);

    QCoro::Task<std::string> recognize(OvRecognizeInput input) override;
    QCoro::Task<OvRecognizeInput> tts(std::string text) override;
    QCoro::Task<> dispose() override;

private:
    SherpaOnnxRecognizer _recognizer;
};

} // namespace orvalo
