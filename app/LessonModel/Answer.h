#pragma once

#include "Json.h"

#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// One accepted answer. `learningLang` holds its wordings (variants); the first
/// is the canonical text and the key of the answer's progress entry. Equality
/// is identity: maps keyed by answers key on the pointer.
class Answer {
public:
    std::vector<std::string> learningLang;
    std::string knownLang;

    static std::shared_ptr<Answer> fromJson(const Json& json);
    Json toJson() const;
};

using AnswerPtr = std::shared_ptr<Answer>;

} // namespace orvalo
