#pragma once

#include <soci/soci.h>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace orvalo {

/// A pool of SOCI sessions on SQLite (a file path, WAL, synchronous=FULL, one
/// writer at a time) or PostgreSQL (a postgresql:// URL). `read` and `write`
/// lend a session for one unit of work; `write` wraps it in a transaction.
class Database {
public:
    /// `url` is "postgresql://..." / "postgres://..." or "sqlite:PATH" / a plain path.
    Database(const std::string& url, std::size_t sessions);

    bool isPostgres() const { return _postgres; }
    /// " FOR UPDATE" where row locks exist (PostgreSQL), empty on SQLite whose
    /// writers are serialised anyway.
    const char* forUpdate() const { return _postgres ? " FOR UPDATE" : ""; }

    template <class Work> auto read(Work&& work) {
        soci::session session(*_pool);
        return work(session);
    }

    template <class Work> auto write(Work&& work) {
        std::unique_lock<std::mutex> writer(_writerMutex, std::defer_lock);
        if (!_postgres)
            writer.lock();
        soci::session session(*_pool);
        soci::transaction transaction(session);
        if constexpr (std::is_void_v<decltype(work(session))>) {
            work(session);
            transaction.commit();
        } else {
            auto result = work(session);
            transaction.commit();
            return result;
        }
    }

    /// The URL with any password replaced, for log lines.
    static std::string redacted(const std::string& url);

private:
    bool _postgres = false;
    std::unique_ptr<soci::connection_pool> _pool;
    std::mutex _writerMutex;
};

} // namespace orvalo
