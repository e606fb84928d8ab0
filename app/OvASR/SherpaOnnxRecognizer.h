#pragma once

#include "OvSherpaOnnxASRConfig.h"
#include "SherpaOnnxHandles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// The Whisper model loaded in sherpa-onnx, decoding 16 kHz samples. Needs no
/// Qt, so the worker process builds on every platform the library has.
/// Calling order: initialize once, then any number of decode, then dispose.
class SherpaOnnxRecognizer {
public:
    /// sherpa-onnx 1.13.4 crashes on audio that yields no feature frame
    /// (under 80 samples), so shorter input is padded with silence to this length.
    static constexpr std::size_t kMinimumSamples = 160;

    /// Loads the model. Throws when called twice, for an unknown language or
    /// when sherpa-onnx cannot build the recogniser or its stream.
    void initialize(OvSherpaOnnxASRConfig config);
    bool initialized() const { return _config.has_value(); }
    /// The text of `samples`. Throws when not initialized or disposed.
    std::string decode(const std::vector<float>& samples);
    /// Releases the model; releasing twice is harmless.
    void dispose();

private:
    void _createOfflineRecognizer();
    void _resetRecognizerStream();

    std::optional<OvSherpaOnnxASRConfig> _config;
    OfflineRecognizerHandle _recognizer;
    OfflineStreamHandle _stream;
};

} // namespace orvalo
