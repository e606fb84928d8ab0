/*
 * Converts a pair of texts, one in the learned language and one in the known language, to and from
 * JSON; both keys are required on reading and are always written.
 */
#include "TranslationPair.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<TranslationPair> TranslationPair::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto pair = std::make_shared<TranslationPair>();
    pair->learningLang = fields.requiredString("learningLang");
    pair->knownLang = fields.requiredString("knownLang");
    return pair;
}

Json TranslationPair::toJson() const {
    return Json{{"learningLang", learningLang}, {"knownLang", knownLang}};
}

} // namespace orvalo
