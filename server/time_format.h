#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

/// The time texts the server reads and writes.
namespace orvalo::time_format {

/// "2026-12-16T06:51:15.123Z".
std::string isoUtc(std::chrono::system_clock::time_point time);
/// "20261216T065115Z", the Signature V4 form.
std::string amzDate(std::chrono::system_clock::time_point time);
/// Reads "YYYY-MM-DDTHH:MM:SS[.fraction]Z" (UTC only; the fraction is cut to
/// milliseconds); nothing when malformed or not a real date.
std::optional<std::chrono::system_clock::time_point> parseIsoUtc(std::string_view text);
/// Reads the Signature V4 form; nothing when malformed.
std::optional<std::chrono::system_clock::time_point> parseAmzDate(std::string_view text);

} // namespace orvalo::time_format
