#pragma once

#include <exception>
#include <optional>
#include <string>

namespace orvalo {

/// How a failed repository call ends. Client failures are logged as
/// "<method> call failed: <text>" and raised again. Any other failure (a body the
/// app cannot read) becomes the update hint when `serverVersion` is newer than
/// `installedVersion`, and is otherwise raised again unchanged.
[[noreturn]] void rethrowRestCallFailure(const std::string& method, std::exception_ptr failure,
                                         const std::optional<std::string>& serverVersion,
                                         const std::string& installedVersion);

/// Client failures logged as "<logPrefix> call failed: <text>"; all failures raised again.
[[noreturn]] void rethrowLoggingClientFailure(const std::string& logPrefix, std::exception_ptr failure);

} // namespace orvalo
