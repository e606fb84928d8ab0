#pragma once

#include "LessonModel/LessonProgressAnswer.h"

#include <cstdint>
#include <string>

namespace orvalo {

/// What the learner did to reach or reveal an answer; each sets one timing field.
enum class AnswerEvent {
    AnswerFromAsrWithoutHelp,
    AnswerFromAsrWithHelp,
    ShowAnswerClicked,
    SayAnswerClicked,
    AnswerSelectedManually,
};

/// "AnswerEvent." followed by the value's name.
std::string toString(AnswerEvent event);

/// Puts `elapsedMs` in the field of `times` that `event` sets.
void writeTime(LessonProgressAnswer& times, AnswerEvent event, std::int64_t elapsedMs);

} // namespace orvalo
