/*
 * Aliases std::unique_ptr with one deleter per sherpa-onnx C object type. Each handle calls the
 * library's matching destroy function when it is reset or goes out of scope. Handles are
 * move-only, and each owns at most one object. The const pointee matches the const pointers the C
 * API hands out and takes back.
 */
#pragma once

#include "SherpaOnnxCApi.h"

#include <memory>

namespace orvalo {

// Owning handles of sherpa-onnx objects; each releases through the library.
namespace detail {
struct RecognizerRelease {
    // unique_ptr calls its deleter only for a non-null pointer, so an empty handle never reaches a
    // destroy function.
    void operator()(const SherpaOnnxOfflineRecognizer* handle) const {
        SherpaOnnxDestroyOfflineRecognizer(handle);
    }
};
struct StreamRelease {
    void operator()(const SherpaOnnxOfflineStream* handle) const {
        SherpaOnnxDestroyOfflineStream(handle);
    }
};
struct ResultRelease {
    void operator()(const SherpaOnnxOfflineRecognizerResult* handle) const {
        SherpaOnnxDestroyOfflineRecognizerResult(handle);
    }
};
struct VoiceActivityDetectorRelease {
    void operator()(const SherpaOnnxVoiceActivityDetector* handle) const {
        SherpaOnnxDestroyVoiceActivityDetector(handle);
    }
};
} // namespace detail

using OfflineRecognizerHandle =
    std::unique_ptr<const SherpaOnnxOfflineRecognizer, detail::RecognizerRelease>;
using OfflineStreamHandle = std::unique_ptr<const SherpaOnnxOfflineStream, detail::StreamRelease>;
using VoiceActivityDetectorHandle =
    std::unique_ptr<const SherpaOnnxVoiceActivityDetector, detail::VoiceActivityDetectorRelease>;
using OfflineResultHandle =
    std::unique_ptr<const SherpaOnnxOfflineRecognizerResult, detail::ResultRelease>;

} // namespace orvalo
