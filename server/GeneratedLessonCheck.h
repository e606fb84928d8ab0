#pragma once

#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/Lesson.h"

#include <string_view>

namespace orvalo {

/// Turns a chat model's reply into the lesson that was asked for, or says why
/// it is not one. The JSON object may be wrapped in prose or a code fence.
class GeneratedLessonCheck {
public:
    /// The lesson without id and version. Throws GenerationFailure
    /// (UnusableReply) whose message is the reason, for the author and the retry.
    static LessonPtr lessonFrom(std::string_view reply, const GenerateLessonRequest& request);

private:
    static LessonPtr _decode(std::string_view reply);
    static void _checkAgainst(const Lesson& lesson, const GenerateLessonRequest& request);
};

} // namespace orvalo
