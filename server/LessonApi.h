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

    LessonStore& _lessons;
    const ServerClock& _clock;
    std::string _appVersion;
};

} // namespace orvalo
