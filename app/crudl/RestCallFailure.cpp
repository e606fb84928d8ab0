/*
 * Turns a failed repository call's captured exception back into a thrown one. REST client failures
 * are logged under the caller's prefix and passed on unchanged, and in rethrowRestCallFailure any
 * other std::exception can become an update hint.
 */
#include "RestCallFailure.h"

#include "RestErrors.h"
#include "Support/Log.h"
#include "version_utils.h"

namespace orvalo {

void rethrowLoggingClientFailure(const std::string& logPrefix, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RestException& clientFailure) {
        log(logPrefix + " call failed: " + describeFailure(clientFailure));
        throw;
    }
}

void rethrowRestCallFailure(const std::string& method, std::exception_ptr failure,
                            const std::optional<std::string>& serverVersion,
                            const std::string& installedVersion) {
    try {
        rethrowLoggingClientFailure(method, failure);
    } catch (const RestException&) {
        throw;
    } catch (const std::exception& unreadable) {
        // isNewerVersion returns false when there is no server version, so *serverVersion below is
        // only read when it holds a value.
        if (version_utils::isNewerVersion(serverVersion, installedVersion))
            throw Exception("Consider updating app to new version " + *serverVersion + ".\n" +
                            describeFailure(unreadable));
        throw;
    }
}

} // namespace orvalo
