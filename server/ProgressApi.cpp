/*
 * Handles saving and listing lesson progress for one user. save parses and checks the body, then
 * lets ProgressStore fill in the server fields. list wraps the stored JSON texts in an items
 * array.
 */
#include "ProgressApi.h"

#include "RequestJson.h"
#include "Support/Exception.h"
#include "time_format.h"

namespace orvalo {

ApiResponse ProgressApi::save(const UserRecord& user, const ApiRequest& request) {
    LessonProgressStatusPtr status;
    try {
        status = LessonProgressStatus::fromJson(parseRequestJson(request.http.body));
    } catch (const std::exception& failure) {
        return ApiResponse::message(400, "Invalid progress record: " + describeFailure(failure));
    }
    // Checked after parsing, so malformed JSON gets the parser's message instead of this one.
    if (status->lessonId.empty() || status->lessonId.size() > kMaxLessonIdBytes)
        return ApiResponse::message(400, "Invalid progress record: lessonId must have 1 to " +
                                             std::to_string(kMaxLessonIdBytes) + " bytes.");
    // The store fills in owner, version and times on status, so the answer carries the stored
    // record.
    _progress.save(user.id, *status, time_format::isoUtc(_clock.now()));
    return ApiResponse::json(200, status->toJson());
}

ApiResponse ProgressApi::list(const UserRecord& user) {
    // The joined texts are already JSON; no records gives {"items":[]}.
    return {200, "application/json", "{\"items\":[" + _progress.listJoined(user.id) + "]}", {}};
}

} // namespace orvalo
