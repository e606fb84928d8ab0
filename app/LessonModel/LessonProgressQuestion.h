#pragma once

#include "LessonProgressAnswer.h"

namespace orvalo {

/// Progress of one question: an entry per answer, keyed by the answer's first variant.
class LessonProgressQuestion {
public:
    OrderedMap<std::shared_ptr<LessonProgressAnswer>> answers;

    static std::shared_ptr<LessonProgressQuestion> fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;
};

} // namespace orvalo
