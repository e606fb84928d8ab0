/*
 * Lists and follows a state's fixed answer-to-state table, in nextStates order.
 */
#include "BasicTalkState.h"

namespace orvalo {

std::vector<AnswerPtr> BasicTalkState::answersToMatch() const {
    std::vector<AnswerPtr> answers;
    for (const auto& [answer, next] : nextStates)
        answers.push_back(answer);
    return answers;
}

TalkStatePtr BasicTalkState::nextStateFor(const AnswerPtr& answer) {
    for (const auto& [candidate, next] : nextStates) {
        // Pointer identity, not text, decides a match. The first matching pair wins, and no match
        // gives null.
        if (candidate == answer)
            return next;
    }
    return nullptr;
}

} // namespace orvalo
