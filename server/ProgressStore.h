#pragma once

#include "Database.h"
#include "LessonModel/LessonProgressStatus.h"

#include <string>
#include <vector>

namespace orvalo {

/// Every user's progress records, one per (owner, lessonId), kept as JSON
/// text with the server's fields written in.
class ProgressStore {
public:
    explicit ProgressStore(Database& database) : _database(database) {}

    /// The owner's records as JSON texts joined by ",".
    std::string listJoined(const std::string& owner);
    /// Stores `status` under (owner, lessonId): sets owner, createdAt (kept from
    /// the first save), updatedAt and the next version.
    void save(const std::string& owner, LessonProgressStatus& status, const std::string& now);

private:
    Database& _database;
};

} // namespace orvalo
