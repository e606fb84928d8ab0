#pragma once

#include "Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvalo {

/// Milliseconds from the start of a question to each learner action on one
/// answer; a field stays absent until its action happens.
class LessonProgressAnswer {
public:
    std::optional<std::int64_t> timeToAnswerWithoutHelp;
    std::optional<std::int64_t> timeToAnswerWithHelp;
    std::optional<std::int64_t> timeToShowHelpPressed;
    std::optional<std::int64_t> timeToSayPressed;
    std::optional<std::int64_t> timeToSelectPressed;

    static std::shared_ptr<LessonProgressAnswer> fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;
};

} // namespace orvalo
