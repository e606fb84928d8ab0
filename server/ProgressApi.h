/*
 * Declares the progress endpoints; the store and clock are held by reference and must outlive the
 * object.
 */
#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "ServerClock.h"
#include "ProgressStore.h"
#include "UserRecord.h"

namespace orvalo {

/// POST /progress/save and GET /progress/list for the signed-in user.
class ProgressApi {
public:
    // Limit in bytes that save applies to lessonId.
    static constexpr std::size_t kMaxLessonIdBytes = 256;

    ProgressApi(ProgressStore& progress, const ServerClock& clock) : _progress(progress), _clock(clock) {}

    ApiResponse save(const UserRecord& user, const ApiRequest& request);
    ApiResponse list(const UserRecord& user);

private:
    ProgressStore& _progress;
    const ServerClock& _clock;
};

} // namespace orvalo
