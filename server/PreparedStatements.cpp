/*
 * Caches prepared SELECT statements by their SQL text and runs them with string parameters.
 * _prepared finds or builds a statement that is bound once to its own parameter strings and row.
 * select copies the new values into those strings, executes the statement and hands every fetched
 * row to the callback.
 */
#include "PreparedStatements.h"

#include "Support/Exception.h"

namespace orvalo {

PreparedStatements::Statement& PreparedStatements::_prepared(const std::string& sql, std::size_t parameterCount) {
    const auto found = _statements.find(sql);
    if (found != _statements.end()) {
        // A bound statement's parameter slots are fixed, so the same SQL with a different count is
        // refused instead of rebound.
        if (found->second->parameters.size() != parameterCount)
            throw Exception("statement run with " + std::to_string(parameterCount) + " parameters instead of " +
                            std::to_string(found->second->parameters.size()) + ": " + sql);
        return *found->second;
    }
    // Reaching the bound empties the whole cache, not just one entry.
    if (_statements.size() >= kMaxStatements)
        _statements.clear();
    auto made = std::make_unique<Statement>();
    // Sized before binding and never resized afterwards, so the addresses bound by exchange stay
    // valid; the Statement lives behind a unique_ptr, so rehashing the map does not move it
    // either.
    made->parameters.resize(parameterCount);
    made->statement = std::make_unique<soci::statement>(_session);
    for (std::string& parameter : made->parameters)
        made->statement->exchange(soci::use(parameter));
    made->statement->exchange(soci::into(made->row));
    made->statement->alloc();
    made->statement->prepare(sql);
    made->statement->define_and_bind();
    return *_statements.emplace(sql, std::move(made)).first->second;
}

void PreparedStatements::select(const std::string& sql, std::initializer_list<std::string_view> parameters,
                                const std::function<void(const soci::row&)>& onRow) {
    Statement& prepared = _prepared(sql, parameters.size());
    try {
        auto slot = prepared.parameters.begin();
        // Writes into the strings the statement is already bound to.
        for (const std::string_view parameter : parameters)
            (slot++)->assign(parameter);
        // Fetches until no row is left.
        for (bool got = prepared.statement->execute(true); got; got = prepared.statement->fetch())
            onRow(prepared.row);
    } catch (...) {
        // Half run, it may hold a read transaction open (SQLite) or be broken.
        _statements.erase(sql);
        throw;
    }
}

} // namespace orvalo
