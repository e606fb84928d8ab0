#pragma once

#include "TalkState.h"

namespace orvalo {

/// A state of the greeting dialogue: each accepted answer leads to a fixed state.
class BasicTalkState : public TalkState {
public:
    using TalkState::TalkState;

    /// Accepted answers in matching order, each with the state it leads to.
    std::vector<std::pair<AnswerPtr, TalkStatePtr>> nextStates;

    std::vector<AnswerPtr> answersToMatch() const override;
    TalkStatePtr nextStateFor(const AnswerPtr& answer) override;
};

} // namespace orvalo
