#pragma once

#include "LessonField.h"

#include "LessonModel/Answer.h"

#include <functional>

namespace orvalo {

/// What the question and answer cards tell about the author's changes, for the
/// lesson check: a text typed into, a variant row deleted (the rows after it
/// move up), and any other change of the lesson's shape.
struct CardEdits {
    std::function<void(LessonField)> typed;
    std::function<void(AnswerPtr answer, std::size_t row)> variantRemoved;
    std::function<void()> reshaped;
};

} // namespace orvalo
