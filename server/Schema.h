#pragma once

#include "Database.h"

namespace orvalo {

/// The server's tables, one definition for SQLite and PostgreSQL. `migrate`
/// applies every step newer than the stored schema version, in order, each in
/// its own transaction; it runs at every start.
class Schema {
public:
    static void migrate(Database& database);
    /// The version the newest step leaves.
    static int latestVersion();
};

} // namespace orvalo
