#pragma once

#include <soci/soci.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvalo {

/// The SELECT statements one session keeps ready, named by their SQL text:
/// each is parsed (and on PostgreSQL prepared) once and then run again with
/// new parameters, where a statement made afresh costs a parse each time (and
/// on PostgreSQL two more round trips). At most kMaxStatements are kept.
///
/// Every run reads its rows to the end, so a SQLite statement holds no read
/// transaction between runs and the next run sees the latest commits; a
/// statement that fails is dropped. Not thread-safe: it belongs to the session.
class PreparedStatements {
public:
    static constexpr std::size_t kMaxStatements = 32;

    explicit PreparedStatements(soci::session& session) : _session(session) {}

    /// Runs `sql` (a constant text of the program, never built from input)
    /// with `parameters` bound in order, calling `onRow` with each row.
    void select(const std::string& sql, std::initializer_list<std::string_view> parameters,
                const std::function<void(const soci::row&)>& onRow);

    /// Drops every statement; needed before the session reconnects, which
    /// invalidates them.
    void clear() { _statements.clear(); }
    std::size_t size() const { return _statements.size(); }

private:
    /// A statement bound once to its parameter texts and its row, which stay
    /// in place for its whole life.
    struct Statement {
        std::vector<std::string> parameters;
        soci::row row;
        std::unique_ptr<soci::statement> statement;
    };

    Statement& _prepared(const std::string& sql, std::size_t parameterCount);

    soci::session& _session;
    std::unordered_map<std::string, std::unique_ptr<Statement>> _statements;
};

} // namespace orvalo
