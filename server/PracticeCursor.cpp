#include "PracticeCursor.h"

#include "PracticeEvent.h"

#include <charconv>

namespace orvalo {

PracticeCursor PracticeCursor::startOf(std::int64_t sinceMs, const std::optional<PracticeCursor>& token) {
    // Any event id sorts after the empty one, whatever the database's collation.
    if (token && token->practisedAtMs >= sinceMs)
        return *token;
    return {sinceMs, {}};
}

// "MILLISECONDS.EVENTID": an event id holds no '.'.
std::string PracticeCursor::toToken() const { return std::to_string(practisedAtMs) + "." + eventId; }

std::optional<PracticeCursor> PracticeCursor::fromToken(std::string_view token) {
    const std::size_t dot = token.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    PracticeCursor cursor;
    const auto [end, error] = std::from_chars(token.data(), token.data() + dot, cursor.practisedAtMs);
    cursor.eventId = token.substr(dot + 1);
    if (error != std::errc() || end != token.data() + dot || cursor.practisedAtMs < 0 ||
        !PracticeEvent::isEventId(cursor.eventId))
        return std::nullopt;
    return cursor;
}

} // namespace orvalo
