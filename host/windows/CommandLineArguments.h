#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvalo {

/// The process's command-line arguments as the app's entry point receives them.
class CommandLineArguments {
public:
    /// The arguments after the program's own path, each in UTF-8.
    static std::vector<std::string> ofProcess();
    /// UTF-16 to UTF-8. Text that is not valid UTF-16 (an unpaired surrogate)
    /// gives an empty string, so one bad argument never stops the start.
    static std::string toUtf8(std::wstring_view text);
};

} // namespace orvalo
