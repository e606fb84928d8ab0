#pragma once

#include "ChatCompletionsClient.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/Lesson.h"

#include <optional>

namespace orvalo {

/// Asks the chat model for the requested lesson and checks what comes back;
/// a reply that is not the lesson asked for is asked for once more, with the reason.
class LessonGenerator {
public:
    explicit LessonGenerator(const ChatCompletionsClient& client) : _client(client) {}

    /// Throws GenerationFailure whose message an author can read.
    LessonPtr generate(const GenerateLessonRequest& request, const std::optional<PictureInput>& picture) const;

private:
    const ChatCompletionsClient& _client;
};

} // namespace orvalo
