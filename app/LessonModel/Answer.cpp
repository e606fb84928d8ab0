/*
 * Converts an Answer to and from JSON. Decoding throws TypeError when learningLang is not an array
 * of strings or knownLang is not a string.
 */
#include "Answer.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<Answer> Answer::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto answer = std::make_shared<Answer>();
    answer->learningLang = fields.requiredStringList("learningLang");
    answer->knownLang = fields.requiredString("knownLang");
    return answer;
}

Json Answer::toJson() const {
    return Json{{"learningLang", learningLang}, {"knownLang", knownLang}};
}

} // namespace orvalo
