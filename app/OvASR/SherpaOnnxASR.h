#pragma once

#include "OvASRInterface.h"
#include "OvSherpaOnnxASRConfig.h"
#include "SherpaOnnxRecognizer.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvalo {

/// The Whisper recogniser engine over sherpa-onnx. Lives in the worker
/// process only (the library ends its process on some bad models); owners use
/// it through the worker client. Calling order: initialize once, then any
/// number of recognize/tts, then dispose.
class SherpaOnnxASR : public OvASRInterface {
public:
    /// Recognitions slower than this are logged.
    static constexpr std::int64_t kSlowRecognitionMs = 2000;
    static constexpr std::size_t kMinimumSamples = SherpaOnnxRecognizer::kMinimumSamples;

    /// Loads the model. Throws when called twice, for an unknown language or
    /// when sherpa-onnx cannot build the recogniser or its stream.
    QCoro::Task<> initialize(OvSherpaOnnxASRConfig config);

    QCoro::Task<std::string> recognize(OvRecognizeInput input) override;
    QCoro::Task<OvRecognizeInput> tts(std::string text) override;
    QCoro::Task<> dispose() override;

    /// The log line for a recognition that took `elapsedMs`, if it is slow.
    static std::optional<std::string> slowRecognitionLine(std::int64_t elapsedMs,
                                                         std::size_t sampleCount,
                                                         const std::string& text);

private:
    SherpaOnnxRecognizer _recognizer;
};

} // namespace orvalo
