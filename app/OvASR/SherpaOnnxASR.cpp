/*
 * Each method forwards synchronously to the SherpaOnnxRecognizer member and completes without
 * suspending; the recognizer's exceptions surface through the returned task.
 */
#include "SherpaOnnxASR.h"

namespace orvalo {

QCoro::Task<> SherpaOnnxASR::initialize(OvSherpaOnnxASRConfig config) {
    _recognizer.initialize(std::move(config));
    co_return;
}

QCoro::Task<std::string> SherpaOnnxASR::recognize(OvRecognizeInput input) {
    co_return _recognizer.recognize(input);
}

QCoro::Task<OvRecognizeInput> SherpaOnnxASR::tts(std::string text) {
    co_return _recognizer.tts(text);
}

QCoro::Task<> SherpaOnnxASR::dispose() {
    _recognizer.dispose();
    co_return;
}

} // namespace orvalo
