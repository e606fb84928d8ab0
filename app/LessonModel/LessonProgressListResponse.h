#pragma once

#include "LessonProgressStatus.h"

#include <vector>

namespace orvalo {

/// The signed-in user's progress records as the backend lists them.
class LessonProgressListResponse {
public:
    std::vector<LessonProgressStatusPtr> items;

    static std::shared_ptr<LessonProgressListResponse> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
