#pragma once

#include "OvRecognizeInput.h"
#include "OvSherpaOnnxASRConfig.h"
#include "SherpaOnnxHandles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// The Whisper model loaded in sherpa-onnx, decoding 16 kHz samples. Needs no
/// Qt, so the worker process builds on every platform the library has.
/// Calling order: initialize once, then any number of recognize/tts, then dispose.
class SherpaOnnxRecognizer {
public:
    /// Recognitions slower than this are logged.
    static constexpr std::int64_t kSlowRecognitionMs = 2000;
    /// sherpa-onnx 1.13.4 crashes on audio that yields no feature frame
    /// (under 80 samples), so shorter input is padded with silence to this length.
    static constexpr std::size_t kMinimumSamples = 160;

    /// Loads the model. Throws when called twice, for an unknown language or
    /// when sherpa-onnx cannot build the recogniser or its stream.
    void initialize(OvSherpaOnnxASRConfig config);
    /// The text of the input (logged when slow). Throws when not initialized or disposed.
    std::string recognize(const OvRecognizeInput& input);
    /// Speech synthesis is switched off: 16 silent samples at 16000 Hz.
    /// Throws when not initialized.
    OvRecognizeInput tts(const std::string& text);
    /// Releases the model; releasing twice is harmless.
    void dispose();

    /// The log line for a recognition that took `elapsedMs`, if it is slow.
    static std::optional<std::string> slowRecognitionLine(std::int64_t elapsedMs,
                                                         std::size_t sampleCount,
                                                         const std::string& text);

private:
    void _createOfflineRecognizer();
    void _resetRecognizerStream();
    std::string _decode(const std::vector<float>& samples);

    std::optional<OvSherpaOnnxASRConfig> _config;
    OfflineRecognizerHandle _recognizer;
    OfflineStreamHandle _stream;
};

} // namespace orvalo
