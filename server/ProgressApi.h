#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "Clock.h"
#include "ProgressStore.h"
#include "UserRecord.h"

namespace orvalo {

/// POST /progress/save and GET /progress/list for the signed-in user.
class ProgressApi {
public:
    static constexpr std::size_t kMaxLessonIdBytes = 256;

    ProgressApi(ProgressStore& progress, const Clock& clock) : _progress(progress), _clock(clock) {}

    ApiResponse save(const UserRecord& user, const ApiRequest& request);
    ApiResponse list(const UserRecord& user);

private:
    ProgressStore& _progress;
    const Clock& _clock;
};

} // namespace orvalo
