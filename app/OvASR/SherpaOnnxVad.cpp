/*
 * Feeds a stream of 16 kHz audio to a sherpa-onnx Silero detector in fixed windows of
 * kWindowSamples, carrying the leftover samples between calls in _pending. acceptWaveform first
 * completes a pending window from the front of the new samples, then runs every whole window and
 * keeps the rest. Each window asks the detector for a yes or no and then clears its finished
 * segments. flush and reset both drop the leftovers; flush also ends the detector's stream and
 * reports any segment left.
 */
#include "SherpaOnnxVad.h"

#include "Support/Exception.h"

#include <algorithm>

namespace orvalo {

namespace {

constexpr float kSpeechThreshold = 0.5f;
constexpr float kMinSilenceSeconds = 0.25f;
constexpr float kMinSpeechSeconds = 0.1f;
constexpr float kMaxSpeechSeconds = 20.0f;
constexpr float kBufferSeconds = 30.0f;
// A size_t copy of the int constant, so the window arithmetic below stays unsigned.
constexpr std::size_t kWindow = SherpaOnnxVad::kWindowSamples;

} // namespace

SherpaOnnxVad::SherpaOnnxVad(const std::string& modelPath, bool libraryDebugOutput) {
    SherpaOnnxVadModelConfig config{};
    config.silero_vad.model = modelPath.c_str();
    config.silero_vad.threshold = kSpeechThreshold;
    config.silero_vad.min_silence_duration = kMinSilenceSeconds;
    config.silero_vad.min_speech_duration = kMinSpeechSeconds;
    config.silero_vad.window_size = kWindowSamples;
    config.silero_vad.max_speech_duration = kMaxSpeechSeconds;
    config.sample_rate = kSampleRateHz;
    config.num_threads = 1;
    config.provider = "cpu";
    config.debug = libraryDebugOutput ? 1 : 0;
    _detector.reset(SherpaOnnxCreateVoiceActivityDetector(&config, kBufferSeconds));
    if (!_detector)
        throw Exception("sherpa-onnx cannot create the voice activity detector from " + modelPath);
    // _pending never holds more than one window, so this reservation avoids reallocation.
    _pending.reserve(kWindowSamples);
}

SherpaOnnxVad::~SherpaOnnxVad() = default;

bool SherpaOnnxVad::_detectedInWindow(const float* window) {
    SherpaOnnxVoiceActivityDetectorAcceptWaveform(_detector.get(), window, kWindowSamples);
    // Speech counts as detected while a segment is open or when a finished one is queued, so a
    // segment that starts and ends inside this one window still counts.
    const bool detected = SherpaOnnxVoiceActivityDetectorDetected(_detector.get()) != 0 ||
                          SherpaOnnxVoiceActivityDetectorEmpty(_detector.get()) == 0;
    // Only the yes/no is wanted; finished segments would pile up.
    SherpaOnnxVoiceActivityDetectorClear(_detector.get());
    return detected;
}

bool SherpaOnnxVad::acceptWaveform(const std::vector<float>& samples) {
    bool detected = false;
    std::size_t next = 0;
    if (!_pending.empty()) {
        // Example: 500 pending samples and 100 new ones: 12 complete the window, which is run; the
        // other 88 are fewer than 512 and become the new _pending.
        const std::size_t taken = std::min(samples.size(), kWindow - _pending.size());
        _pending.insert(_pending.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(taken));
        next = taken;
        // Still short of a window: all new samples now wait in _pending and the detector is not
        // called.
        if (_pending.size() < kWindow)
            return false;
        detected = _detectedInWindow(_pending.data());
        _pending.clear();
    }
    for (; next + kWindow <= samples.size(); next += kWindow)
        detected = _detectedInWindow(samples.data() + next) || detected;
    // Keeps the tail shorter than a window (possibly empty) for the next call.
    _pending.assign(samples.begin() + static_cast<std::ptrdiff_t>(next), samples.end());
    return detected;
}

bool SherpaOnnxVad::flush() {
    _pending.clear();
    SherpaOnnxVoiceActivityDetectorFlush(_detector.get());
    // After the flush, any queued segment counts as speech; the queue is then cleared as after
    // each window.
    const bool detected = SherpaOnnxVoiceActivityDetectorEmpty(_detector.get()) == 0;
    SherpaOnnxVoiceActivityDetectorClear(_detector.get());
    return detected;
}

void SherpaOnnxVad::reset() {
    _pending.clear();
    SherpaOnnxVoiceActivityDetectorReset(_detector.get());
}

} // namespace orvalo
