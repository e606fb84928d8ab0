#pragma once

#include "AnswerEvent.h"
#include "LessonModel/LessonProgressQuestion.h"
#include "LessonModel/Question.h"
#include "TalkState.h"

namespace orvalo {

/// One question of a lesson. Writes the learner's timings into the progress
/// record's answer map it shares with the selection state.
class QuestionTalkState : public TalkState {
public:
    using ProgressAnswers = OrderedMap<std::shared_ptr<LessonProgressAnswer>>;

    /// `progress` is the question entry of the lesson's progress record itself, not a copy.
    QuestionTalkState(std::shared_ptr<Question> question, std::shared_ptr<LessonProgressQuestion> progress);

    std::shared_ptr<Question> question;
    /// The unique id of the lesson the question comes from, as progress records key it.
    std::string lessonId;
    TalkStatePtr nextState;

    /// Points still to gain with an answer: 2 untouched, 1 said with help only, 0 said without help.
    int _calculatePointsToGet(const Answer& answer) const;
    /// Records `elapsedMs` in the answer's timing field for `event`.
    void reportAnswerEvent(const Answer& answer, std::int64_t elapsedMs, AnswerEvent event);
    /// The question's answers, those with most points to gain first.
    const std::vector<AnswerPtr>& answersOrdered() const { return _answersOrdered; }

    std::vector<AnswerPtr> answersToMatch() const override { return question->answers; }
    TalkStatePtr nextStateFor(const AnswerPtr&) override { return nextState; }

private:
    std::shared_ptr<LessonProgressAnswer> _progressFor(const Answer& answer) const;

    std::shared_ptr<LessonProgressQuestion> _progress;
    std::vector<AnswerPtr> _answersOrdered;
};

} // namespace orvalo
