#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// A place in one user's practice events, which are ordered by moment and
/// then by event id: a list goes on with the events after it. Handed to
/// clients as the opaque `nextToken`.
struct PracticeCursor {
    std::int64_t practisedAtMs = 0;
    /// Empty: before every event of that millisecond.
    std::string eventId;

    /// Where a list starts: after `token` when given, but never before the
    /// events of `sinceMs`.
    static PracticeCursor startOf(std::int64_t sinceMs, const std::optional<PracticeCursor>& token);

    std::string toToken() const;
    /// Nothing when `token` is not one toToken() could have made.
    static std::optional<PracticeCursor> fromToken(std::string_view token);
};

} // namespace orvalo
