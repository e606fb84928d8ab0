/*
 * Keeps each owner's progress records as JSON text, one row per lesson. save runs in a write
 * transaction: it ensures a row exists, locks it, computes the next version and rewrites the body
 * with the server's fields. listJoined reads the bodies through a cached prepared statement, in
 * the order the records were created.
 */
#include "ProgressStore.h"

namespace orvalo {

std::string ProgressStore::listJoined(const std::string& owner) {
    return _database.readPrepared([&](PreparedStatements& statements) {
        std::string joined;
        // Records created at the same moment are ordered by lesson id.
        statements.select("SELECT body FROM progress WHERE owner = :owner ORDER BY created_at, lesson_id", {owner},
                          [&](const soci::row& row) {
                              if (!joined.empty())
                                  joined += ',';
                              joined += row.get<std::string>(0);
                          });
        return joined;
    });
}

void ProgressStore::save(const std::string& owner, LessonProgressStatus& status, const std::string& now) {
    _database.write([&](soci::session& session) {
        // The placeholder row gives concurrent first saves one row to lock.
        const long long noVersion = 0;
        const std::string empty;
        // A first save creates a placeholder with version 0, an empty body and created_at set to
        // now; for an existing row nothing changes, so its created_at is kept.
        session << "INSERT INTO progress (owner, lesson_id, version, body, created_at, updated_at)"
                   " VALUES (:owner, :lesson, :version, :body, :created, :updated)"
                   " ON CONFLICT (owner, lesson_id) DO NOTHING",
            soci::use(owner), soci::use(status.lessonId), soci::use(noVersion), soci::use(empty), soci::use(now),
            soci::use(now);
        long long version = 0;
        std::string createdAt;
        // The lock serialises saves of one lesson: the first save reads version 0 and writes 1,
        // and a concurrent second save waits, reads 1 and writes 2.
        session << "SELECT version, created_at FROM progress WHERE owner = :owner AND lesson_id = :lesson"
                << _database.forUpdate(),
            soci::use(owner), soci::use(status.lessonId), soci::into(version), soci::into(createdAt);
        // Set before serialising, so the stored body holds these fields.
        status.owner = owner;
        status.version = version + 1;
        status.createdAt = createdAt;
        status.updatedAt = now;
        const std::string body = status.toJson().dump();
        const long long newVersion = version + 1;
        session << "UPDATE progress SET version = :version, body = :body, updated_at = :updated"
                   " WHERE owner = :owner AND lesson_id = :lesson",
            soci::use(newVersion), soci::use(body), soci::use(now), soci::use(owner), soci::use(status.lessonId);
    });
}

} // namespace orvalo
