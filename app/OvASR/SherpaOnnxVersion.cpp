/*
 * Reads the version string the loaded sherpa-onnx library reports, giving an empty string when it
 * returns null. require compares it exactly with kRequired and throws with both versions named
 * when they differ.
 */
#include "SherpaOnnxVersion.h"

#include "SherpaOnnxCApi.h"
#include "Support/Exception.h"

namespace orvalo {

std::string SherpaOnnxVersion::loaded() {
    const char* version = SherpaOnnxGetVersionStr();
    return version ? version : "";
}

void SherpaOnnxVersion::require(std::string_view found) {
    if (found != kRequired) {
        throw Exception("sherpa-onnx library version " + std::string(found) + " found, but " +
                        std::string(kRequired) +
                        " is required (the installed libraries do not match this build)");
    }
}

} // namespace orvalo
