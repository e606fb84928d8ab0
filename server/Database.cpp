#include "Database.h"

#include "Support/Exception.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

namespace orvalo {
namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Database::Database(const std::string& url, std::size_t sessions)
    : _postgres(startsWith(url, "postgresql://") || startsWith(url, "postgres://")),
      _pool(std::make_unique<soci::connection_pool>(sessions)) {
    std::string path = url;
    if (startsWith(path, "sqlite://"))
        path = path.substr(9);
    else if (startsWith(path, "sqlite:"))
        path = path.substr(7);
    if (!_postgres && path.find_first_of(" '\"") != std::string::npos)
        throw Exception("the SQLite path must not contain spaces or quotes: " + path);
    for (std::size_t i = 0; i < sessions; ++i) {
        soci::session& session = _pool->at(i);
        if (_postgres) {
            session.open(soci::postgresql, url);
        } else {
            session.open(soci::sqlite3, "db=" + path + " timeout=30");
            session << "PRAGMA journal_mode=WAL";
            session << "PRAGMA synchronous=FULL";
            session << "PRAGMA foreign_keys=ON";
        }
    }
}

std::string Database::redacted(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme)
        return url;
    const std::size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

} // namespace orvalo
