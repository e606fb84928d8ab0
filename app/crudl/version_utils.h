#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalo::version_utils {

/// Whether `serverVersion` ("0.6.0") is newer than `installedVersion`, comparing
/// the first three dot-separated parts as numbers. No server version, or a
/// version that is not three numeric parts on either side, counts as not newer.
bool isNewerVersion(const std::optional<std::string>& serverVersion, std::string_view installedVersion);

} // namespace orvalo::version_utils
