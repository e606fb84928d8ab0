#pragma once

#include <string>

namespace orvalo {

/// What the engine needs to start: the language code and local model paths.
struct OvSherpaOnnxASRConfig {
    std::string language;
    std::string encoder;
    std::string decoder;
    std::string tokens;
};

} // namespace orvalo
