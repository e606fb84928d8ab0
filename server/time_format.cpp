#include "time_format.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace orvalo::time_format {
namespace {

std::tm utcParts(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The time of the year, month, day, hour, minute and second digits starting at
// `starts` (4 digits for the year, 2 for the rest); nothing for a day the
// month does not have, which timegm would silently move into the next month,
// or before 1970, which no record of ours has and isoUtc cannot print.
std::optional<std::chrono::system_clock::time_point> utcTime(std::string_view text,
                                                             const std::array<std::size_t, 6>& starts) {
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto value = digitsAt(text, starts[i], i == 0 ? 4 : 2);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    std::tm parts{};
    parts.tm_year = values[0] - 1900;
    parts.tm_mon = values[1] - 1;
    parts.tm_mday = values[2];
    parts.tm_hour = values[3];
    parts.tm_min = values[4];
    parts.tm_sec = values[5];
    if (values[0] < 1970 || parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 60)
        return std::nullopt;
    std::tm normalised = parts;
    const auto time = std::chrono::system_clock::from_time_t(timegm(&normalised));
    const std::tm back = utcParts(time - std::chrono::seconds(parts.tm_sec));
    if (back.tm_mday != parts.tm_mday || back.tm_mon != parts.tm_mon)
        return std::nullopt;
    return time;
}

} // namespace

std::string isoUtc(std::chrono::system_clock::time_point time) {
    const std::tm parts = utcParts(time);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string amzDate(std::chrono::system_clock::time_point time) {
    const std::tm parts = utcParts(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::optional<std::chrono::system_clock::time_point> parseAmzDate(std::string_view text) {
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
        return std::nullopt;
    return utcTime(text, {0, 4, 6, 9, 11, 13});
}

std::optional<std::chrono::system_clock::time_point> parseIsoUtc(std::string_view text) {
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text.back() != 'Z')
        return std::nullopt;
    const auto whole = utcTime(text, {0, 5, 8, 11, 14, 17});
    if (!whole)
        return std::nullopt;
    const std::string_view fraction = text.substr(19, text.size() - 20);
    if (fraction.empty())
        return whole;
    if (fraction.size() < 2 || fraction.size() > 10 || fraction[0] != '.')
        return std::nullopt;
    int millis = 0;
    for (std::size_t i = 1; i < fraction.size(); ++i) {
        if (fraction[i] < '0' || fraction[i] > '9')
            return std::nullopt;
        if (i <= 3)
            millis = millis * 10 + (fraction[i] - '0');
    }
    for (std::size_t i = fraction.size(); i <= 3; ++i)
        millis *= 10;
    return *whole + std::chrono::milliseconds(millis);
}

} // namespace orvalo::time_format
