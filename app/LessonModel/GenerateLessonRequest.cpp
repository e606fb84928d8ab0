/*
 * Converts a generation request to and from JSON. toJson writes the same nine keys that fromJson
 * reads, so a round trip keeps every field.
 */
#include "GenerateLessonRequest.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<GenerateLessonRequest> GenerateLessonRequest::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto request = std::make_shared<GenerateLessonRequest>();
    request->generateId = fields.requiredString("generateId");
    request->learningLang = fields.requiredString("learningLang");
    request->knownLang = fields.requiredString("knownLang");
    request->grammar = fields.requiredString("grammar");
    request->vocabulary = fields.requiredString("vocabulary");
    request->idioms = fields.requiredString("idioms");
    request->topic = fields.requiredString("topic");
    // Both counts are required here, so the header's defaults of 5 and 3 apply only to requests
    // built in code. A fractional count such as 4.7 is truncated to 4 rather than rejected.
    request->numQuestions = fields.requiredInteger("numQuestions");
    request->numAnswers = fields.requiredInteger("numAnswers");
    return request;
}

Json GenerateLessonRequest::toJson() const {
    return Json{{"generateId", generateId}, {"learningLang", learningLang},
                {"knownLang", knownLang},   {"grammar", grammar},
                {"vocabulary", vocabulary}, {"idioms", idioms},
                {"topic", topic},           {"numQuestions", numQuestions},
                {"numAnswers", numAnswers}};
}

} // namespace orvalo
