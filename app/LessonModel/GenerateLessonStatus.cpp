/*
 * Converts the state of a generation job to and from JSON. The optional strings and the nested
 * lesson come back empty when their key is missing or null. status, statusUpdatedAt,
 * remainingGenerateActions and canCreateLesson must be present or decoding throws TypeError.
 */
#include "GenerateLessonStatus.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<GenerateLessonStatus> GenerateLessonStatus::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto status = std::make_shared<GenerateLessonStatus>();
    status->learningLang = fields.optionalString("learningLang");
    status->knownLang = fields.optionalString("knownLang");
    status->topic = fields.optionalString("topic");
    status->status = fields.requiredString("status");
    status->statusUpdatedAt = fields.requiredString("statusUpdatedAt");
    // A present lesson is decoded by Lesson::fromJson, and any TypeError it raises is rethrown
    // with "lesson" in front of the inner path.
    status->lesson = fields.optionalRecord<Lesson>("lesson");
    status->errorMessage = fields.optionalString("errorMessage");
    status->remainingGenerateActions = fields.requiredInteger("remainingGenerateActions");
    status->canCreateLesson = fields.requiredBool("canCreateLesson");
    // A missing or null flag reads as true. toJson always writes the flag, so a value read back
    // stays as it was.
    status->generationAvailable = fields.optionalBool("generationAvailable").value_or(true);
    return status;
}

Json GenerateLessonStatus::toJson() const {
    // Absent optionals are written as explicit nulls rather than left out, and fromJson reads a
    // null back as absent.
    return Json{{"learningLang", optionalToJson(learningLang)},
                {"knownLang", optionalToJson(knownLang)},
                {"topic", optionalToJson(topic)},
                {"status", status},
                {"statusUpdatedAt", statusUpdatedAt},
                {"lesson", lesson ? lesson->toJson() : Json(nullptr)},
                {"errorMessage", optionalToJson(errorMessage)},
                {"remainingGenerateActions", remainingGenerateActions},
                {"canCreateLesson", canCreateLesson},
                {"generationAvailable", generationAvailable}};
}

} // namespace orvalo
