#pragma once

#include "Database.h"
#include "LessonModel/Lesson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvalo {

/// Every user's lessons. Each row keeps the lesson's JSON text with its id
/// and version written in, so a list is served without decoding.
class LessonStore {
public:
    enum class Outcome { Done, NotFound, Stale, QuotaReached };

    explicit LessonStore(Database& database) : _database(database) {}

    /// The owner's lessons as JSON texts joined by ",", oldest first, and their number.
    std::string listJoined(const std::string& owner, std::int64_t& count);
    /// Gives `lesson` a new id and version 1 and stores it, unless the owner
    /// already has `quota` lessons.
    Outcome create(const std::string& owner, Lesson& lesson, std::int64_t quota, const std::string& now);
    /// `create` inside a transaction the caller holds.
    Outcome createIn(soci::session& session, const std::string& owner, Lesson& lesson, std::int64_t quota,
                     const std::string& now);
    /// Stores `lesson` when its version equals the stored one, raising the version.
    Outcome update(const std::string& owner, Lesson& lesson, const std::string& now);
    Outcome remove(const std::string& owner, const std::string& id);

private:
    Database& _database;
};

} // namespace orvalo
