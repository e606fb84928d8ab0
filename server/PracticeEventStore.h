#pragma once

#include "Database.h"
#include "PracticeCursor.h"
#include "PracticeEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// Every user's practice events, at most `eventsPerUser` each: an append
/// beyond that removes the user's oldest (by moment). Each row keeps the
/// event's JSON text, so a list is served without decoding.
class PracticeEventStore {
public:
    struct Appended {
        std::size_t added = 0;
        /// Events whose id the user had stored already (a resent batch).
        std::size_t alreadyStored = 0;
    };

    struct Query {
        PracticeCursor after;
        /// Only the events of this learning and known language, when given.
        std::optional<std::pair<std::string, std::string>> pair;
        std::size_t limit = 0;
    };

    struct Page {
        /// The events' JSON texts joined by ",", in time order.
        std::string joined;
        /// Where the next page starts; nothing when this one holds the last event.
        std::optional<PracticeCursor> next;
    };

    PracticeEventStore(Database& database, std::int64_t eventsPerUser)
        : _database(database), _eventsPerUser(eventsPerUser) {}

    Appended append(const std::string& owner, const std::vector<PracticeEventPtr>& events);
    Page list(const std::string& owner, const Query& query);

private:
    Database& _database;
    std::int64_t _eventsPerUser;
};

} // namespace orvalo
