#pragma once

#include "LessonProgressQuestion.h"

namespace orvalo {

/// One learner's progress in one lesson. `owner`, `version`, `createdAt` and
/// `updatedAt` are filled in by the backend; the app never sets them.
class LessonProgressStatus {
public:
    std::string lessonId;
    OrderedMap<std::shared_ptr<LessonProgressQuestion>> questions;
    std::optional<std::string> owner;
    std::optional<std::int64_t> version;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;

    static std::shared_ptr<LessonProgressStatus> fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;
};

using LessonProgressStatusPtr = std::shared_ptr<LessonProgressStatus>;

} // namespace orvalo
