#pragma once

#include <string>
#include <string_view>

namespace orvalo {

/// The sherpa-onnx library version our C API declarations match.
class SherpaOnnxVersion {
public:
    static constexpr std::string_view kRequired = "1.13.8";

    /// The version string of the loaded library.
    static std::string loaded();
    /// Throws orvalo::Exception naming both versions when `found` differs from
    /// kRequired: our struct layouts would not match the library's.
    static void require(std::string_view found);
};

} // namespace orvalo
