/*
 * Derives the assets, ICU data and app library paths by appending fixed names to the data folder
 * and keeps the arguments. toEngine hands out raw pointers into these members.
 */
#include "EngineProject.h"

namespace orvalo {

EngineProject::EngineProject(const std::wstring& dataFolder, std::vector<std::string> arguments)
    : _assetsPath(dataFolder + L"\\assets"),
      _icuDataPath(dataFolder + L"\\icudtl.dat"),
      _appLibraryPath(dataFolder + L"\\app.so"),
      _arguments(std::move(arguments)) {
    // The pointers point into the member strings, taken after the move; _arguments never changes
    // afterwards, so they stay valid.
    for (const std::string& argument : _arguments)
        _argumentPointers.push_back(argument.c_str());
}

OrvaloEngineProject EngineProject::toEngine() const {
    return OrvaloEngineProject{_assetsPath.c_str(), _icuDataPath.c_str(), _appLibraryPath.c_str(),
                               static_cast<int>(_argumentPointers.size()),
                               _argumentPointers.data()};
}

} // namespace orvalo
