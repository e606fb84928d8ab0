#pragma once

#include <vector>

namespace orvalo {

/// One recognition request or one synthesis result: mono samples, nominally
/// in [-1, 1]. Every producer sets 16000 Hz; the engine always declares 16000.
struct OvRecognizeInput {
    std::vector<float> samples;
    int sampleRate = 16000;
};

} // namespace orvalo
