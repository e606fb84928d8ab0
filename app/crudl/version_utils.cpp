/*
 * Decides whether the backend's version is newer than the installed one. The first three
 * dot-separated parts of each are parsed as numbers and the arrays are compared part by part from
 * the left, so 0.6.0 beats 0.5.14 and 1.0.0 beats 0.99.99.
 */
#include "version_utils.h"

#include <array>
#include <charconv>

namespace orvalo::version_utils {
namespace {

// The first three parts; nothing when there are fewer or one is not a number.
std::optional<std::array<long long, 3>> leadingParts(std::string_view version) {
    std::array<long long, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto dot = version.find('.');
        const std::string_view part = version.substr(0, dot);
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        // An empty part, text such as "6a" or "+6", or a value beyond long long fails the parse.
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        if (dot == std::string_view::npos) {
            if (i + 1 < parts.size())
                return std::nullopt;
            break;
        }
        version.remove_prefix(dot + 1);
    }
    return parts;
}

} // namespace

bool isNewerVersion(const std::optional<std::string>& serverVersion, std::string_view installedVersion) {
    if (!serverVersion)
        return false;
    const auto server = leadingParts(*serverVersion);
    const auto installed = leadingParts(installedVersion);
    return server && installed && *server > *installed;
}

} // namespace orvalo::version_utils
