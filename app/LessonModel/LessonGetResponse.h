#pragma once

#include "Lesson.h"

namespace orvalo {

/// The backend's reply to a lesson list request.
class LessonGetResponse {
public:
    std::vector<LessonPtr> items;
    bool canCreateItems = false;

    static std::shared_ptr<LessonGetResponse> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
