/*
 * Converts one question's progress between JSON and objects: the required "answers" object is read
 * into an ordered map of LessonProgressAnswer records and written back with recordMapToJson.
 */
#include "LessonProgressQuestion.h"

#include "JsonFields.h"
#include "TextForm.h"

namespace orvalo {

std::shared_ptr<LessonProgressQuestion> LessonProgressQuestion::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto question = std::make_shared<LessonProgressQuestion>();
    question->answers = fields.requiredMap<LessonProgressAnswer>("answers");
    return question;
}

Json LessonProgressQuestion::toJson() const {
    return Json{{"answers", recordMapToJson(answers)}};
}

std::string LessonProgressQuestion::toString() const {
    // Entries are joined by newlines with a four-space indent, nesting them under the status text
    // form, which indents questions by two spaces.
    return "LessonProgressQuestion{answers: \n    " +
           joinedEntries(answers, "    ", "    \n") + "\n";
}

} // namespace orvalo
