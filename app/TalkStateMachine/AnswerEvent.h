#pragma once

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

} // namespace orvalo
