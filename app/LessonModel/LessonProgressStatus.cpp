/*
 * Converts one learner's progress in a lesson between JSON and objects, one level above
 * LessonProgressQuestion and LessonProgressAnswer. lessonId and questions are required on reading;
 * owner, version and the timestamps are optional. toJson writes every key, and toString prints a
 * one-line header followed by each question's own text form.
 */
#include "LessonProgressStatus.h"

#include "JsonFields.h"
#include "TextForm.h"

namespace orvalo {

std::shared_ptr<LessonProgressStatus> LessonProgressStatus::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto status = std::make_shared<LessonProgressStatus>();
    status->lessonId = fields.requiredString("lessonId");
    status->questions = fields.requiredMap<LessonProgressQuestion>("questions");
    status->owner = fields.optionalString("owner");
    status->version = fields.optionalInteger("version");
    status->createdAt = fields.optionalString("createdAt");
    status->updatedAt = fields.optionalString("updatedAt");
    return status;
}

Json LessonProgressStatus::toJson() const {
    return Json{{"lessonId", lessonId},
                {"questions", recordMapToJson(questions)},
                {"owner", optionalToJson(owner)},
                {"version", optionalToJson(version)},
                {"createdAt", optionalToJson(createdAt)},
                {"updatedAt", optionalToJson(updatedAt)}};
}

std::string LessonProgressStatus::toString() const {
    // owner and createdAt are left out of the log line; each question follows on its own line,
    // indented by two spaces.
    return "LessonProgressStatus{lessonId: " + lessonId + ", version: " + textOrNull(version) +
           ", updatedAt: " + textOrNull(updatedAt) + "}, questions: \n" +
           joinedEntries(questions, "  ", "  \n") + "\n";
}

} // namespace orvalo
