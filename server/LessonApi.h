#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "Clock.h"
#include "LessonStore.h"
#include "UserStore.h"

namespace orvalo {

/// GET, POST, PUT and DELETE /lesson for the signed-in user. Every answer
/// carries `ov-version`, the newest app version.
class LessonApi {
public:
    LessonApi(LessonStore& lessons, UserStore& users, const Clock& clock, std::string appVersion);

    ApiResponse list(const std::string& user);
    ApiResponse create(const std::string& user, const ApiRequest& request);
    ApiResponse update(const std::string& user, const ApiRequest& request);
    ApiResponse remove(const std::string& user, const ApiRequest& request);

private:
    ApiResponse _withVersion(ApiResponse response) const;

    LessonStore& _lessons;
    UserStore& _users;
    const Clock& _clock;
    std::string _appVersion;
};

} // namespace orvalo
