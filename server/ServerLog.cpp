#include "ServerLog.h"

#include "LessonModel/Json.h"
#include "Support/Log.h"
#include "time_format.h"

#include <algorithm>
#include <atomic>

namespace orvalo::server_log {
namespace {

std::atomic<Format> currentFormat{Format::Text};

const char* levelName(Level level) {
    switch (level) {
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    default:
        return "info";
    }
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c - ('a' <= c && c <= 'z' ? 'a' - 'A' : 0));
    return text;
}

// Where the quoted value opened before `from` closes: at the first quote that
// ends the line or is followed by " key=", so that quotes inside it survive.
std::size_t closingQuote(std::string_view pairs, std::size_t from) {
    for (std::size_t quote = pairs.find('"', from); quote != std::string_view::npos;
         quote = pairs.find('"', quote + 1)) {
        if (quote + 1 == pairs.size())
            return quote;
        if (pairs[quote + 1] != ' ')
            continue;
        const std::size_t wordEnd = std::min(pairs.find(' ', quote + 2), pairs.size());
        const std::string_view word = pairs.substr(quote + 2, wordEnd - quote - 2);
        const std::size_t equals = word.find('=');
        if (equals != std::string_view::npos && equals > 0 &&
            word.substr(0, equals).find('"') == std::string_view::npos)
            return quote;
    }
    return pairs.size();
}

// Splits "a=1 b=\"two words\" loose" into members.
Json pairsToJson(std::string_view pairs) {
    Json members = Json::object();
    std::string loose;
    std::size_t at = 0;
    while (at < pairs.size()) {
        if (pairs[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t space = pairs.find(' ', at);
        const std::size_t equals = pairs.find('=', at);
        if (equals == std::string_view::npos || equals > space) {
            const std::size_t end = space == std::string_view::npos ? pairs.size() : space;
            loose += (loose.empty() ? "" : " ") + std::string(pairs.substr(at, end - at));
            at = end;
            continue;
        }
        const std::string key(pairs.substr(at, equals - at));
        std::size_t valueStart = equals + 1;
        std::size_t valueEnd;
        std::size_t next;
        if (valueStart < pairs.size() && pairs[valueStart] == '"') {
            ++valueStart;
            valueEnd = closingQuote(pairs, valueStart);
            next = valueEnd + 1;
        } else {
            valueEnd = pairs.find(' ', valueStart);
            if (valueEnd == std::string_view::npos)
                valueEnd = pairs.size();
            next = valueEnd;
        }
        members[key] = std::string(pairs.substr(valueStart, valueEnd - valueStart));
        at = next;
    }
    if (!loose.empty())
        members["message"] = loose;
    return members;
}

} // namespace

void setFormat(Format format) {
    currentFormat = format;
}

bool parseFormat(std::string_view word, Format& format) {
    if (word == "text")
        format = Format::Text;
    else if (word == "json")
        format = Format::Json;
    else
        return false;
    return true;
}

std::string formatLine(Format format, Level level, std::string_view time, std::string_view pairs) {
    if (format == Format::Text)
        return std::string(time) + " " + upper(levelName(level)) + " " + std::string(pairs);
    Json line{{"time", time}, {"level", levelName(level)}};
    line.update(pairsToJson(pairs));
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void write(Level level, std::string_view pairs) {
    orvalo::log(formatLine(currentFormat, level,
                           time_format::isoUtc(std::chrono::system_clock::now()), pairs));
}

} // namespace orvalo::server_log
