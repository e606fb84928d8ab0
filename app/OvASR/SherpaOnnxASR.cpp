#include "SherpaOnnxASR.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QDateTime>

namespace orvalo {

namespace {

constexpr int32_t kSampleRateHz = 16000;
constexpr int kTtsSilenceSamples = 16;

} // namespace

QCoro::Task<> SherpaOnnxASR::initialize(OvSherpaOnnxASRConfig config) {
    _recognizer.initialize(std::move(config));
    co_return;
}

QCoro::Task<std::string> SherpaOnnxASR::recognize(OvRecognizeInput input) {
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    std::string text = _recognizer.decode(input.samples);
    const qint64 elapsedMs = QDateTime::currentMSecsSinceEpoch() - startMs;
    if (auto line = slowRecognitionLine(elapsedMs, input.samples.size(), text))
        log(*line);
    co_return text;
}

std::optional<std::string> SherpaOnnxASR::slowRecognitionLine(std::int64_t elapsedMs,
                                                              std::size_t sampleCount,
                                                              const std::string& text) {
    if (elapsedMs <= kSlowRecognitionMs)
        return std::nullopt;
    return "SherpaOnnxASR: Recognition time " + std::to_string(elapsedMs) + "ms > " +
           std::to_string(kSlowRecognitionMs) +
           "ms for inputLengthSamples=" + std::to_string(sampleCount) +
           ". Recognized text: " + text;
}

QCoro::Task<OvRecognizeInput> SherpaOnnxASR::tts(std::string text) {
    log("TTS: " + text);
    if (!_recognizer.initialized())
        throw Exception("SherpaOnnxASR is not initialized");
    log("TTS not enabled.");
    co_return OvRecognizeInput{std::vector<float>(kTtsSilenceSamples, 0.0f), kSampleRateHz};
}

QCoro::Task<> SherpaOnnxASR::dispose() {
    log("SherpaOnnxASR.dispose()");
    _recognizer.dispose();
    co_return;
}

} // namespace orvalo
