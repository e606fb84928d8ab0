/*
 * Stores and pages practice events in SQL through the Database wrapper. append runs in one write
 * transaction: it locks the user's count row, inserts each event, and counts a duplicate id
 * instead of storing it again. It then evicts the oldest rows beyond the per-user bound and writes
 * the new count back. list runs one prepared SELECT, filtered by the optional language pair, that
 * returns rows strictly after the cursor in (moment, event id) order; it joins their bodies and
 * derives the next cursor.
 */
#include "PracticeEventStore.h"

namespace orvalo {

PracticeEventStore::Appended PracticeEventStore::append(const std::string& owner,
                                                        const std::vector<PracticeEventPtr>& events) {
    return _database.write([&](soci::session& session) {
        // The count row serialises a user's appends (and keeps counting off
        // the hot path): the bound holds under concurrent batches.
        const long long none = 0;
        // Creates the count row at 0 on a user's first append, so the SELECT below always finds a
        // row to lock.
        session << "INSERT INTO practice_event_counts (owner, stored) VALUES (:owner, :stored)"
                   " ON CONFLICT (owner) DO NOTHING",
            soci::use(owner), soci::use(none);
        long long stored = 0;
        // The row lock is held until commit, so a concurrent append for the same owner waits here
        // and then reads a count that includes this batch.
        session << "SELECT stored FROM practice_event_counts WHERE owner = :owner" << _database.forUpdate(),
            soci::use(owner), soci::into(stored);

        std::string eventId, learningLang, knownLang, body;
        long long practisedAtMs = 0;
        // The statement is bound to these locals; the loop assigns them before each execute, so
        // one prepared insert serves every event.
        soci::statement insert =
            (session.prepare << "INSERT INTO practice_events"
                                " (owner, event_id, practised_at_ms, learning_lang, known_lang, body)"
                                " VALUES (:owner, :id, :at, :learning, :known, :body)"
                                " ON CONFLICT (owner, event_id) DO NOTHING",
             soci::use(owner), soci::use(eventId), soci::use(practisedAtMs), soci::use(learningLang),
             soci::use(knownLang), soci::use(body));
        Appended appended;
        for (const PracticeEventPtr& event : events) {
            eventId = event->eventId;
            practisedAtMs = event->practisedAtMs();
            learningLang = event->learningLang;
            knownLang = event->knownLang;
            body = event->toJson().dump();
            insert.execute(true);
            // No affected row means the (owner, event_id) conflict skipped the insert: the event
            // was stored by an earlier batch.
            if (insert.get_affected_rows() > 0)
                ++appended.added;
            else
                ++appended.alreadyStored;
        }
        // Only new rows count toward the bound; resent events change nothing.
        stored += static_cast<long long>(appended.added);

        // With a bound of 1000, 990 stored and 15 added, stored is 1005 and the excess is 5: the
        // five earliest by (practised_at_ms, event_id) go, which may include events of this batch
        // if they are older.
        if (stored > _eventsPerUser) {
            const long long excess = stored - _eventsPerUser;
            // The owner is bound once for each of the two placeholders.
            soci::statement evict =
                (session.prepare << "DELETE FROM practice_events WHERE owner = :owner AND event_id IN"
                                    " (SELECT event_id FROM practice_events WHERE owner = :same_owner"
                                    " ORDER BY practised_at_ms, event_id LIMIT :excess)",
                 soci::use(owner), soci::use(owner), soci::use(excess));
            evict.execute(true);
            // Subtracts the rows actually deleted, so the stored count matches the table.
            stored -= evict.get_affected_rows();
        }
        session << "UPDATE practice_event_counts SET stored = :stored WHERE owner = :owner", soci::use(stored),
            soci::use(owner);
        return appended;
    });
}

PracticeEventStore::Page PracticeEventStore::list(const std::string& owner, const Query& query) {
    // One row more than asked tells whether another page follows.
    const std::string after = std::to_string(query.after.practisedAtMs);
    // Bound as text and cast to BIGINT in the SQL, because PreparedStatements binds only strings.
    const std::string rows = std::to_string(query.limit + 1);
    return _database.readPrepared([&](PreparedStatements& statements) {
        Page page;
        std::size_t count = 0;
        // With limit 2 and three rows returned, rows 1 and 2 are joined, next is row 2's position,
        // and row 3 only raises count to 3.
        const auto onRow = [&](const soci::row& row) {
            if (++count > query.limit)
                return;
            if (count > 1)
                page.joined += ',';
            page.joined += row.get<std::string>(0);
            if (count == query.limit)
                page.next = PracticeCursor{row.get<long long>(1), row.get<std::string>(2)};
        };
        // The row comparison starts strictly after the cursor, so an empty eventId includes every
        // event of that millisecond.
        if (query.pair)
            statements.select(
                "SELECT body, practised_at_ms, event_id FROM practice_events"
                " WHERE owner = :owner AND learning_lang = :learning AND known_lang = :known"
                " AND (practised_at_ms, event_id) > (CAST(:at AS BIGINT), :after)"
                " ORDER BY practised_at_ms, event_id LIMIT CAST(:rows AS BIGINT)",
                {owner, query.pair->first, query.pair->second, after, query.after.eventId, rows}, onRow);
        else
            statements.select("SELECT body, practised_at_ms, event_id FROM practice_events"
                              " WHERE owner = :owner AND (practised_at_ms, event_id) > (CAST(:at AS BIGINT), :after)"
                              " ORDER BY practised_at_ms, event_id LIMIT CAST(:rows AS BIGINT)",
                              {owner, after, query.after.eventId, rows}, onRow);
        // No extra row means this page holds the last event, so the cursor set at the limit-th row
        // is dropped; with limit 2 and exactly two rows, next ends empty.
        if (count <= query.limit)
            page.next.reset();
        return page;
    });
}

} // namespace orvalo
