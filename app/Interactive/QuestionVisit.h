#pragma once

#include "LessonModel/LessonProgressAnswer.h"
#include "Review/PracticeEvent.h"
#include "TalkStateMachine/AnswerEvent.h"
#include "TalkStateMachine/QuestionTalkState.h"

#include <map>
#include <memory>
#include <string>

namespace orvalo {

/// One question from when the screen shows it until the learner finishes it:
/// the times of the actions taken on its answers during this visit only (the
/// progress record also keeps those of earlier visits), for the practice
/// event the question ends with.
class QuestionVisit {
public:
    QuestionVisit(std::shared_ptr<const QuestionTalkState> question, std::string lessonId);

    bool isOf(const TalkStatePtr& state) const { return state == _question; }
    bool finished() const { return _finished; }

    /// Notes that `event` happened on `answer` `elapsedMs` after the question's start.
    void note(const Answer& answer, AnswerEvent event, std::int64_t elapsedMs);
    /// How saying `answer` counts: after revealing when its card was shown at
    /// any time of this visit, even if a repeat of the question hid it again.
    AnswerWay spokenWay(const Answer& answer) const;
    /// Finishes the visit: the event of `answer` given by `way`, or, with no
    /// answer, of the question left unanswered (with the times of every card's actions).
    PracticeEvent finish(const Answer* answer, AnswerWay way, PracticeMoment moment, const std::string& learningLang,
                         const std::string& knownLang);

private:
    std::shared_ptr<const QuestionTalkState> _question;
    std::string _lessonId;
    std::map<std::string, LessonProgressAnswer> _timesByAnswer;
    LessonProgressAnswer _timesOfAnyAnswer;
    bool _finished = false;
};

} // namespace orvalo
