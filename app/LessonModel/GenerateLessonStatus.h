#pragma once

#include "Lesson.h"

#include <cstdint>
#include <optional>

namespace orvalo {

/// The state of the user's latest generation job. `status` is one of
/// "Processing", "Completed", "Failed" (other values are carried as they are).
class GenerateLessonStatus {
public:
    std::optional<std::string> learningLang;
    std::optional<std::string> knownLang;
    std::optional<std::string> topic;
    std::string status;
    std::string statusUpdatedAt;
    LessonPtr lesson;
    std::optional<std::string> errorMessage;
    std::int64_t remainingGenerateActions = 0;
    bool canCreateLesson = false;
    /// Whether the server can generate lessons at all; a server that does not
    /// say is taken to be able to.
    bool generationAvailable = true;

    static std::shared_ptr<GenerateLessonStatus> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
