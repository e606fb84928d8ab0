#pragma once

#include "OrvaloEngine.h"

#include <string>
#include <vector>

namespace orvalo {

/// What the host gives the engine: the asset bundle, the ICU data and the
/// compiled app inside one data folder, and the entry point's arguments.
class EngineProject {
public:
    EngineProject(const std::wstring& dataFolder, std::vector<std::string> arguments);
    // The engine's view points into the strings: a copy would point into another's.
    EngineProject(const EngineProject&) = delete;
    EngineProject& operator=(const EngineProject&) = delete;

    const std::wstring& assetsPath() const { return _assetsPath; }
    const std::wstring& icuDataPath() const { return _icuDataPath; }
    const std::wstring& appLibraryPath() const { return _appLibraryPath; }
    const std::vector<std::string>& arguments() const { return _arguments; }

    /// The engine's view of this project; valid while this object lives unchanged.
    OrvaloEngineProject toEngine() const;

private:
    std::wstring _assetsPath;
    std::wstring _icuDataPath;
    std::wstring _appLibraryPath;
    std::vector<std::string> _arguments;
    std::vector<const char*> _argumentPointers;
};

} // namespace orvalo
