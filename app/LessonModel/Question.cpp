/*
 * Converts a question between JSON and objects: "ask" is required and parsed as a TranslationPair,
 * and "answers" is a required list of Answer records.
 */
#include "Question.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<Question> Question::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto question = std::make_shared<Question>();
    question->ask = fields.requiredRecord<TranslationPair>("ask");
    question->answers = fields.requiredList<Answer>("answers");
    return question;
}

Json Question::toJson() const {
    // ask starts out as an empty pair, so a Question built without fromJson still has an ask to
    // write.
    return Json{{"ask", ask->toJson()}, {"answers", recordsToJson(answers)}};
}

} // namespace orvalo
