/*
 * Asks the chat client for a lesson and hands the reply to GeneratedLessonCheck, which returns the
 * lesson or throws GenerationFailure. Only an UnusableReply failure is retried, once, with the
 * check's reason added to the request.
 */
#include "LessonGenerator.h"

#include "GeneratedLessonCheck.h"
#include "GenerationFailure.h"
#include "LessonPrompt.h"
#include "ServerLog.h"

namespace orvalo {

LessonPtr LessonGenerator::generate(const GenerateLessonRequest& request,
                                    const std::optional<PictureInput>& picture) const {
    const std::string systemText = LessonPrompt::systemText();
    std::string userText = LessonPrompt::userText(request, picture.has_value());
    constexpr int kAttempts = 2;
    for (int attempt = 1;; ++attempt) {
        try {
            const std::string reply = _client.complete(systemText, userText, picture);
            return GeneratedLessonCheck::lessonFrom(reply, request);
        } catch (const GenerationFailure& failure) {
            // Interrupted is rethrown as it is, without the author-facing wording.
            if (failure.kind() == GenerationFailure::Kind::Interrupted)
                throw;
            // Failures other than an unusable reply are not retried; they are rethrown with advice
            // to try later.
            if (failure.kind() != GenerationFailure::Kind::UnusableReply)
                throw GenerationFailure(failure.kind(),
                                        "Lesson generation failed: " + failure.message() + ". Please try again later.");
            server_log::warning("event=generated_lesson_unusable job=" + request.generateId +
                                " attempt=" + std::to_string(attempt) + " reason=\"" +
                                failure.message() + "\"");
            if (attempt == kAttempts)
                throw GenerationFailure(failure.kind(), "The generated lesson could not be used: " +
                                                            failure.message() + ". Please try again.");
            // Each retry rebuilds the base text and appends one correction. For example, attempt 2
            // sends the original text, a newline, and the reason from attempt 1.
            userText = LessonPrompt::userText(request, picture.has_value()) + "\n" +
                       LessonPrompt::correction(failure.message());
        }
    }
}

} // namespace orvalo
