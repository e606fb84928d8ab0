#pragma once

#include "Languages/Languages.h"
#include "LessonSelectionTalkState.h"
#include "platform/Clock.h"

namespace orvalo {

/// The conversation of student mode: the current state, the greeting dialogue,
/// matching a recognised text to an answer, and switching states with their hooks.
/// It neither speaks nor listens; the screen drives it.
class TalkStateMachine {
public:
    /// Throws orvalo::Exception when `learningLang` is not a supported language.
    /// Without `reviewAgenda` the lesson choice offers no review.
    TalkStateMachine(std::string learningLang, std::string knownLang, const Clock& clock,
                     std::shared_ptr<LessonRepository> lessonCrud,
                     std::shared_ptr<ProgressRepo> progressRepo, std::shared_ptr<ProgressOutbox> unsentProgress,
                     TalkHook onLessonStarted = {}, TalkHook onLessonFinished = {},
                     std::shared_ptr<const ReviewAgenda> reviewAgenda = {});

    const std::string learningLang;
    const std::string knownLang;
    const LangProps& learningLangProps;
    std::shared_ptr<LessonSelectionTalkState> lessonSelectionState;

    const TalkStatePtr& currentState() const { return _currentState; }

    /// The answer `text` means in the current state and the state it leads to,
    /// or two nulls. Leaves the current state unchanged.
    std::pair<AnswerPtr, TalkStatePtr> getNextStateFromAnswer(std::string_view text) const;
    /// Runs the current state's onExit, makes `state` current, runs its onEnter.
    /// Ends quietly after a hook when the machine has been destroyed meanwhile.
    QCoro::Task<> setNextState(TalkStatePtr state);

private:
    TalkStatePtr _buildGreetingState(const Clock& clock, std::shared_ptr<LessonRepository> lessonCrud,
                                     std::shared_ptr<ProgressRepo> progressRepo,
                                     std::shared_ptr<ProgressOutbox> unsentProgress, TalkHook onLessonStarted,
                                     TalkHook onLessonFinished);

    TalkStatePtr _currentState;
    /// Expires with the machine, so that a switch waiting on a hook can tell.
    std::shared_ptr<const int> _lifetime = std::make_shared<const int>(0);
};

} // namespace orvalo
