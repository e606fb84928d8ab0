#pragma once

#include "PreparedStatements.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <soci/soci.h>
#include <string>
#include <type_traits>
#include <vector>

namespace orvalo {

/// A pool of SOCI sessions on SQLite (a file path, WAL, synchronous=FULL, one
/// writer at a time) or PostgreSQL (a postgresql:// URL). `read` and `write`
/// lend a session for one unit of work; `write` wraps it in a transaction.
///
/// A PostgreSQL session whose connection dropped (a restart, a network cut)
/// is opened again, at most once per backoff period while that keeps failing,
/// and the unit of work runs once more when that is safe: a read, or a write
/// whose transaction had not reached its commit. Otherwise, and while the
/// database cannot be reached, the unit throws ServiceUnavailable.
///
/// PostgreSQL's notices and warnings become log lines (event=database_notice).
class Database {
public:
    static constexpr std::chrono::milliseconds kFirstBackoff{100};
    static constexpr std::chrono::milliseconds kLongestBackoff{5000};

    /// `url` is "postgresql://..." / "postgres://..." or "sqlite:PATH" / a plain
    /// path. Throws orvalo::Exception for any other scheme (e.g. "mysql://").
    Database(const std::string& url, std::size_t sessions);

    /// The SQLite file a URL names; nothing for PostgreSQL. Throws
    /// orvalo::Exception for any other kind of URL.
    static std::optional<std::string> sqlitePathOf(const std::string& url);

    bool isPostgres() const { return _postgres; }
    /// " FOR UPDATE" where row locks exist (PostgreSQL), empty on SQLite whose
    /// writers are serialised anyway.
    const char* forUpdate() const { return _postgres ? " FOR UPDATE" : ""; }
    /// Inside write(): waits for the lock named `key` and holds it to the end
    /// of the transaction, so that servers sharing a PostgreSQL database run
    /// such units one at a time (an advisory lock: it needs no row to exist).
    /// Nothing on SQLite, whose writers are serialised anyway.
    void lockUntilCommit(soci::session& session, long long key) const {
        if (_postgres)
            session << "SELECT pg_advisory_xact_lock(:key)", soci::use(key);
    }

    template <class Work> auto read(Work&& work) {
        const Lease lease(*_pool);
        soci::session& session = lease.session;
        try {
            return work(session);
        } catch (const soci::soci_error&) {
            _reconnectOrRethrow(lease.position, true);
            return work(session);
        }
    }

    /// As read(), with the lent session's PreparedStatements: for the reads
    /// every request makes.
    template <class Work> auto readPrepared(Work&& work) {
        const Lease lease(*_pool);
        PreparedStatements& statements = *_prepared[lease.position];
        try {
            return work(statements);
        } catch (const soci::soci_error&) {
            _reconnectOrRethrow(lease.position, true);
            return work(statements);
        }
    }

    template <class Work> auto write(Work&& work) {
        std::unique_lock<std::mutex> writer(_writerMutex, std::defer_lock);
        if (!_postgres)
            writer.lock();
        const Lease lease(*_pool);
        soci::session& session = lease.session;
        bool committing = false;
        try {
            return _inTransaction(session, work, committing);
        } catch (const soci::soci_error&) {
            _reconnectOrRethrow(lease.position, !committing);
            return _inTransaction(session, work, committing);
        }
    }

    /// Runs `deleteStatement`, whose one parameter is `bound` (e.g. "DELETE
    /// FROM t WHERE at <= :bound"), in its own transaction; gives how many
    /// rows it deleted.
    std::size_t purge(const char* deleteStatement, long long bound);

    /// Whether the database answers now (reconnecting if it must).
    bool reachable();

private:
    /// One pooled session, lent for a scope (the session itself, so that it
    /// can be reopened in place).
    struct Lease {
        explicit Lease(soci::connection_pool& pool)
            : pool(pool), position(pool.lease()), session(pool.at(position)) {}
        ~Lease() { pool.give_back(position); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        soci::connection_pool& pool;
        std::size_t position;
        soci::session& session;
    };

    template <class Work>
    static auto _inTransaction(soci::session& session, Work& work, bool& committing) {
        soci::transaction transaction(session);
        if constexpr (std::is_void_v<decltype(work(session))>) {
            work(session);
            committing = true;
            transaction.commit();
        } else {
            auto result = work(session);
            committing = true;
            transaction.commit();
            return result;
        }
    }

    /// Called with a SOCI failure in flight: rethrows it when the connection
    /// is fine (the statement itself failed); otherwise reconnects and returns
    /// when `mayRepeat`, or throws ServiceUnavailable.
    void _reconnectOrRethrow(std::size_t position, bool mayRepeat);
    void _reconnect(std::size_t position);
    void _open(soci::session& session);

    bool _postgres = false;
    std::string _url;
    std::string _sqlitePath;
    std::unique_ptr<soci::connection_pool> _pool;
    /// One per pooled session, by position; declared after the pool, so
    /// destroyed before their sessions.
    std::vector<std::unique_ptr<PreparedStatements>> _prepared;
    std::mutex _writerMutex;
    std::mutex _backoffMutex;
    std::chrono::steady_clock::time_point _nextAttempt{};
    std::chrono::milliseconds _backoff{kFirstBackoff};
};

} // namespace orvalo
