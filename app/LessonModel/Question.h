#pragma once

#include "Answer.h"
#include "TranslationPair.h"

namespace orvalo {

/// One exchange of a lesson: what the app says and the answers it accepts.
class Question {
public:
    std::shared_ptr<TranslationPair> ask = std::make_shared<TranslationPair>();
    std::vector<AnswerPtr> answers;

    static std::shared_ptr<Question> fromJson(const Json& json);
    Json toJson() const;
};

using QuestionPtr = std::shared_ptr<Question>;

} // namespace orvalo
