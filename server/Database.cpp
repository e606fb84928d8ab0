/*
 * Opens, checks and reconnects the pooled sessions behind Database's read and write templates.
 * Each session is opened by position and paired with its PreparedStatements. When a unit of work
 * fails, _reconnectOrRethrow chooses between rethrowing, reconnecting so the unit can be repeated,
 * and reporting an unknown commit. _reconnect rations reconnection attempts with one shared
 * backoff.
 */
#include "Database.h"

#include "ServerLog.h"
#include "ServiceUnavailable.h"
#include "Support/Exception.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>

namespace orvalo {
namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A check that throws counts as a dropped connection.
bool connected(soci::session& session) {
    try {
        return session.is_connected();
    } catch (const std::exception&) {
        return false;
    }
}

// libpq prints the server's notices ("relation ... already exists, skipping")
// on standard error by default, outside the log and its format.
void logNotice(void*, const PGresult* notice) noexcept {
    try {
        const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
        const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
        std::string message = primary ? primary : "";
        std::replace(message.begin(), message.end(), '\n', ' ');
        const std::string pairs = "event=database_notice severity=" +
                                  std::string(severity ? severity : "NOTICE") + " message=\"" +
                                  message + "\"";
        if (severity && std::string_view(severity) == "WARNING")
            server_log::warning(pairs);
        else
            server_log::info(pairs);
    } catch (const std::exception&) {
        // Nothing may unwind through libpq; a notice is worth no more than its line.
    }
}

void routeNoticesToLog(soci::session& session) {
    // Reaches through SOCI's PostgreSQL backend to the raw libpq connection. It is called only on
    // PostgreSQL sessions.
    PGconn* connection =
        static_cast<soci::postgresql_session_backend*>(session.get_backend())->conn_;
    PQsetNoticeReceiver(connection, &logNotice, nullptr);
}

} // namespace

std::optional<std::string> Database::sqlitePathOf(const std::string& url) {
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://"))
        return std::nullopt;
    const std::string path = startsWith(url, "sqlite://") ? url.substr(9)
                             : startsWith(url, "sqlite:") ? url.substr(7)
                                                          : url;
    // A path never has a scheme: "mysql://..." is a kind of database this server cannot use.
    if (path.find("://") != std::string::npos)
        throw Exception("unsupported database URL (use postgresql://... or a SQLite file path): " +
                        url.substr(0, url.find("://") + 3) + "...");
    // The path is spliced into the "db=... timeout=30" connect string, so spaces or quotes in it
    // would break that string.
    if (path.empty() || path.find_first_of(" '\"") != std::string::npos)
        throw Exception("the SQLite path must be given and must not contain spaces or quotes: " +
                        path);
    return path;
}

std::size_t Database::purge(const char* deleteStatement, long long bound) {
    return write([&](soci::session& session) {
        soci::statement purge = (session.prepare << deleteStatement, soci::use(bound));
        purge.execute(true);
        return static_cast<std::size_t>(purge.get_affected_rows());
    });
}

// A throw from sqlitePathOf leaves the object unbuilt. Each session is opened before its prepared
// statements are made on it.
Database::Database(const std::string& url, std::size_t sessions)
    : _postgres(!sqlitePathOf(url)), _url(url), _sqlitePath(sqlitePathOf(url).value_or("")),
      _pool(std::make_unique<soci::connection_pool>(sessions)) {
    for (std::size_t i = 0; i < sessions; ++i) {
        _open(_pool->at(i));
        _prepared.push_back(std::make_unique<PreparedStatements>(_pool->at(i)));
    }
}

void Database::_open(soci::session& session) {
    if (_postgres) {
        session.open(soci::postgresql, _url);
        routeNoticesToLog(session);
        return;
    }
    // timeout=30 lets a session wait for a busy database file. WAL lets readers go on during a
    // write, and foreign_keys is a per-connection setting, so every session sets it.
    session.open(soci::sqlite3, "db=" + _sqlitePath + " timeout=30");
    session << "PRAGMA journal_mode=WAL";
    session << "PRAGMA synchronous=FULL";
    session << "PRAGMA foreign_keys=ON";
}

bool Database::reachable() {
    try {
        read([](soci::session& session) {
            int one = 0;
            session << "SELECT 1", soci::into(one);
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Database::_reconnectOrRethrow(std::size_t position, bool mayRepeat) {
    // A failure on SQLite, or on a live PostgreSQL connection, belongs to the statement itself.
    // The bare throw rethrows the caller's in-flight soci_error.
    if (!_postgres || connected(_pool->at(position)))
        throw;
    // A drop during commit may or may not have committed, so the unit is not repeated. The session
    // is still reopened for the next lease.
    if (!mayRepeat) {
        _reconnect(position);
        throw ServiceUnavailable(
            "the database connection dropped while committing; the outcome is unknown");
    }
    _reconnect(position);
}

void Database::_reconnect(std::size_t position) {
    const std::scoped_lock lock(_backoffMutex);
    const auto now = std::chrono::steady_clock::now();
    // Inside the backoff period no attempt is made, so concurrent callers fail at once instead of
    // each trying the database.
    if (now < _nextAttempt)
        throw ServiceUnavailable("the database is unreachable");
    // The statements refer to the connection that reconnecting replaces.
    _prepared[position]->clear();
    try {
        _pool->at(position).reconnect();
        routeNoticesToLog(_pool->at(position));
        _backoff = kFirstBackoff;
        _nextAttempt = {};
        server_log::warning("event=database_reconnected");
    } catch (const std::exception& failure) {
        _nextAttempt = now + _backoff;
        server_log::error(
            "event=database_unreachable retry_ms=" + std::to_string(_backoff.count()) +
            " reason=\"" + describeFailure(failure) + "\"");
        // Doubling from 100 ms gives waits of 100, 200, 400, 800, 1600, 3200 and then 5000 ms.
        _backoff = std::min(_backoff * 2, kLongestBackoff);
        throw ServiceUnavailable("the database is unreachable");
    }
}

} // namespace orvalo
