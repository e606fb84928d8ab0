#pragma once

#include <string>

namespace orvalo {

/// How the learner finished a question.
enum class AnswerWay {
    /// Said an answer without having revealed any.
    VoiceUnaided,
    /// Said an answer after revealing it.
    VoiceAfterReveal,
    /// Chose an answer by hand.
    SelectedByHand,
    /// Left the question without answering.
    Skipped,
};

/// "AnswerWay." and the value's name, as log lines write it.
std::string toString(AnswerWay way);

} // namespace orvalo
