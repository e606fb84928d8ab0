/*
 * Keeps lessons per owner in the lessons table, each row holding the lesson's JSON body with its
 * id, version and timestamps. Writes run through Database::write. Update uses the version column
 * for optimistic concurrency, so a stale copy is reported instead of overwriting a newer one.
 */
#include "LessonStore.h"

#include "crypto_utils.h"

namespace orvalo {

std::string LessonStore::listJoined(const std::string& owner, std::int64_t& count) {
    return _database.readPrepared([&](PreparedStatements& statements) {
        std::string joined;
        count = 0;
        statements.select("SELECT body FROM lessons WHERE owner = :owner ORDER BY created_at, id", {owner},
                          [&](const soci::row& row) {
                              // Puts a comma before every body except the first. Three rows give
                              // "a,b,c"; no rows give an empty string with count 0.
                              if (count++)
                                  joined += ',';
                              joined += row.get<std::string>(0);
                          });
        return joined;
    });
}

LessonStore::Outcome LessonStore::create(const std::string& owner, Lesson& lesson, std::int64_t quota,
                                         const std::string& now) {
    return _database.write(
        [&](soci::session& session) { return createIn(session, owner, lesson, quota, now); });
}

LessonStore::Outcome LessonStore::createIn(soci::session& session, const std::string& owner, Lesson& lesson,
                                           std::int64_t quota, const std::string& now) {
    // Locking the owner's row makes the quota hold under concurrent creates.
    std::string lockedId;
    session << "SELECT id FROM users WHERE id = :owner" << _database.forUpdate(), soci::use(owner),
        soci::into(lockedId);
    long long existing = 0;
    session << "SELECT COUNT(*) FROM lessons WHERE owner = :owner", soci::use(owner), soci::into(existing);
    // With quota 5 and five stored lessons the insert is skipped; a quota of 0 or below refuses
    // every create.
    if (existing >= quota)
        return Outcome::QuotaReached;
    // Id and version are set on `lesson` before serialising, so the stored body carries the same
    // id and version as the columns.
    lesson.id = crypto_utils::randomUuid();
    lesson.version = 1;
    const std::string body = lesson.toJson().dump();
    const long long version = 1;
    session << "INSERT INTO lessons (id, owner, version, body, created_at, updated_at)"
               " VALUES (:id, :owner, :version, :body, :created, :updated)",
        soci::use(*lesson.id), soci::use(owner), soci::use(version), soci::use(body), soci::use(now),
        soci::use(now);
    return Outcome::Done;
}

LessonStore::Outcome LessonStore::update(const std::string& owner, Lesson& lesson, const std::string& now) {
    // A lesson sent without a version counts as version 0. The body is serialised with the raised
    // version: a lesson sent as version 3 is stored as 4, but only if the row still holds 3.
    // `lesson.id` must be set.
    const long long sentVersion = lesson.version.value_or(0);
    lesson.version = sentVersion + 1;
    const std::string body = lesson.toJson().dump();
    const long long newVersion = sentVersion + 1;
    const Outcome outcome = _database.write([&](soci::session& session) {
        soci::statement update =
            (session.prepare << "UPDATE lessons SET body = :body, version = :newVersion, updated_at = :now"
                                " WHERE id = :id AND owner = :owner AND version = :sentVersion",
             soci::use(body), soci::use(newVersion), soci::use(now), soci::use(*lesson.id), soci::use(owner),
             soci::use(sentVersion));
        update.execute(true);
        if (update.get_affected_rows() > 0)
            return Outcome::Done;
        // When no row changed, a second query tells a version mismatch (Stale) from a lesson that
        // is missing or belongs to another owner (NotFound).
        int found = 0;
        session << "SELECT COUNT(*) FROM lessons WHERE id = :id AND owner = :owner", soci::use(*lesson.id),
            soci::use(owner), soci::into(found);
        return found > 0 ? Outcome::Stale : Outcome::NotFound;
    });
    // On any failure the caller's lesson keeps the version it was sent with.
    if (outcome != Outcome::Done)
        lesson.version = sentVersion;
    return outcome;
}

LessonStore::Outcome LessonStore::remove(const std::string& owner, const std::string& id) {
    return _database.write([&](soci::session& session) {
        soci::statement remove =
            (session.prepare << "DELETE FROM lessons WHERE id = :id AND owner = :owner", soci::use(id),
             soci::use(owner));
        remove.execute(true);
        // Another owner's id deletes nothing and answers NotFound, the same as an unknown id.
        return remove.get_affected_rows() > 0 ? Outcome::Done : Outcome::NotFound;
    });
}

} // namespace orvalo
