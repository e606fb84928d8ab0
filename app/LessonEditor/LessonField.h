#pragma once

#include "LessonModel/LessonLint.h"

#include <memory>
#include <optional>

namespace orvalo {

/// One text of the edited lesson: the record holding it (the lesson, a question
/// or an answer), which of its texts, and for an answer's variants which one
/// (absent: any of them). The record is held weakly and told apart by identity.
struct LessonField {
    std::weak_ptr<const void> record;
    LintField field;
    std::optional<std::size_t> variant;
};

} // namespace orvalo
