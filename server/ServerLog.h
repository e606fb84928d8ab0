#pragma once

#include <string>
#include <string_view>

/// The server's log lines: one event per line on standard output, as
/// "key=value" pairs (values with spaces in double quotes) led by the time in
/// UTC and the level, or as one JSON object per line for log collectors.
/// Never pass a secret. Safe from any thread.
namespace orvalo::server_log {

enum class Format { Text, Json };
enum class Level { Info, Warning, Error };

/// Applies to every line written afterwards; Text until set.
void setFormat(Format format);
/// "text" or "json"; nothing for any other word.
bool parseFormat(std::string_view word, Format& format);

/// The line as written: "2026-12-16T06:51:15.123Z INFO event=x a=1", or
/// {"time":"2026-12-16T06:51:15.123Z","level":"info","event":"x","a":"1"}.
/// Words without "=" are joined under "message" in JSON.
std::string formatLine(Format format, Level level, std::string_view time, std::string_view pairs);

void write(Level level, std::string_view pairs);
inline void info(std::string_view pairs) {
    write(Level::Info, pairs);
}
inline void warning(std::string_view pairs) {
    write(Level::Warning, pairs);
}
inline void error(std::string_view pairs) {
    write(Level::Error, pairs);
}

} // namespace orvalo::server_log
