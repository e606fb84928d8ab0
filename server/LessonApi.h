#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "ServerClock.h"
#include "LessonStore.h"
#include "UserRecord.h"

namespace orvalo {

/// GET, POST, PUT and DELETE /lesson for the signed-in user. Every answer
/// carries `ov-version`, the newest app version.
class LessonApi {
public:
    LessonApi(LessonStore& lessons, const ServerClock& clock, std::string appVersion);

    ApiResponse list(const UserRecord& user);
    ApiResponse create(const UserRecord& user, const ApiRequest& request);
    ApiResponse update(const UserRecord& user, const ApiRequest& request);
    ApiResponse remove(const UserRecord& user, const ApiRequest& request);

private:
    ApiResponse _withVersion(ApiResponse response) const;
    /// The body's lesson, or null with `refusal` set: undecodable, an empty
    /// title, or a question without answers (nobody could answer it).
    static LessonPtr _decodeLesson(const ApiRequest& request, ApiResponse& refusal);

    LessonStore& _lessons;
    const ServerClock& _clock;
    std::string _appVersion;
};

} // namespace orvalo
