/*
 * Reads and writes the per-answer timing record as JSON, with one key per field, and renders it
 * for log lines. Each timing is read through optionalInteger and written through optionalToJson.
 */
#include "LessonProgressAnswer.h"

#include "JsonFields.h"
#include "TextForm.h"

namespace orvalo {

std::shared_ptr<LessonProgressAnswer> LessonProgressAnswer::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto answer = std::make_shared<LessonProgressAnswer>();
    answer->timeToAnswerWithoutHelp = fields.optionalInteger("timeToAnswerWithoutHelp");
    answer->timeToAnswerWithHelp = fields.optionalInteger("timeToAnswerWithHelp");
    answer->timeToShowHelpPressed = fields.optionalInteger("timeToShowHelpPressed");
    answer->timeToSayPressed = fields.optionalInteger("timeToSayPressed");
    answer->timeToSelectPressed = fields.optionalInteger("timeToSelectPressed");
    return answer;
}

Json LessonProgressAnswer::toJson() const {
    // All five keys are written whether or not a timing is set, in the same order fromJson reads
    // them.
    return Json{{"timeToAnswerWithoutHelp", optionalToJson(timeToAnswerWithoutHelp)},
                {"timeToAnswerWithHelp", optionalToJson(timeToAnswerWithHelp)},
                {"timeToShowHelpPressed", optionalToJson(timeToShowHelpPressed)},
                {"timeToSayPressed", optionalToJson(timeToSayPressed)},
                {"timeToSelectPressed", optionalToJson(timeToSelectPressed)}};
}

std::string LessonProgressAnswer::toString() const {
    // textOrNull prints an unset timing as null, so the log line shows which learner actions never
    // happened.
    return "LessonProgressAnswer{timeToAnswerWithoutHelp: " + textOrNull(timeToAnswerWithoutHelp) +
           ", timeToAnswerWithHelp: " + textOrNull(timeToAnswerWithHelp) +
           ", timeToShowHelpPressed: " + textOrNull(timeToShowHelpPressed) +
           ", timeToSayPressed: " + textOrNull(timeToSayPressed) +
           ", timeToSelectPressed: " + textOrNull(timeToSelectPressed) + "}";
}

} // namespace orvalo
