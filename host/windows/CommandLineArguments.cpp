/*
 * Turns the process's wide command line into UTF-8 arguments. ofProcess splits it with the shell's
 * parser, skips element 0 (the program's path) and converts each remaining element through toUtf8.
 */
#include "CommandLineArguments.h"

#include <windows.h>

#include <shellapi.h>

namespace orvalo {

std::vector<std::string> CommandLineArguments::ofProcess() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> converted;
    // A failed split gives an empty list, and there is nothing to free.
    if (!arguments)
        return converted;
    for (int i = 1; i < count; ++i)
        converted.push_back(toUtf8(arguments[i]));
    ::LocalFree(arguments);
    return converted;
}

std::string CommandLineArguments::toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // The first call, with no buffer, only measures the output. WC_ERR_INVALID_CHARS makes invalid
    // input fail with 0 instead of being replaced.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                           nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string converted(static_cast<size_t>(size), '\0');
    // The explicit length means no terminator is written, so the string's size is exact; any
    // difference from the measured size gives an empty string.
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, converted.data(),
                              size, nullptr, nullptr) != size)
        return {};
    return converted;
}

} // namespace orvalo
