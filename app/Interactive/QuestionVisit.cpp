/*
 * Records the times of the learner's actions during one showing of a question, per answer and
 * across all answers, and turns them into a practice event. note writes each action twice, under
 * the answer's key and into a shared record; spokenWay reads an answer's record to tell whether it
 * was revealed, and finish copies the chosen record into the event.
 */
#include "QuestionVisit.h"

#include <QUuid>

namespace orvalo {
namespace {

// An answer is keyed by its first learning-language variant; one with no variants has no key and
// is kept only in the shared record.
std::optional<std::string> keyOf(const Answer& answer) {
    if (answer.learningLang.empty())
        return std::nullopt;
    return answer.learningLang.front();
}

} // namespace

QuestionVisit::QuestionVisit(std::shared_ptr<const QuestionTalkState> question, std::string lessonId)
    : _question(std::move(question)), _lessonId(std::move(lessonId)) {}

void QuestionVisit::note(const Answer& answer, AnswerEvent event, std::int64_t elapsedMs) {
    if (const auto key = keyOf(answer))
        writeTime(_timesByAnswer[*key], event, elapsedMs);
    writeTime(_timesOfAnyAnswer, event, elapsedMs);
}

AnswerWay QuestionVisit::spokenWay(const Answer& answer) const {
    const auto key = keyOf(answer);
    const auto times = key ? _timesByAnswer.find(*key) : _timesByAnswer.end();
    // Any reveal time counts, so a card shown and then hidden by a repeated question still makes
    // the answer count as said after revealing.
    const bool revealed = times != _timesByAnswer.end() && times->second.timeToShowHelpPressed.has_value();
    return revealed ? AnswerWay::VoiceAfterReveal : AnswerWay::VoiceUnaided;
}

PracticeEvent QuestionVisit::finish(const Answer* answer, AnswerWay way, PracticeMoment moment,
                                    const std::string& learningLang, const std::string& knownLang) {
    // Only a flag: calling finish again builds another event with a new id.
    _finished = true;
    PracticeEvent event;
    event.eventId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    event.lessonId = _lessonId;
    event.questionKey = _question->question->ask->learningLang;
    event.answerKey = answer ? keyOf(*answer) : std::nullopt;
    event.way = way;
    // A keyed answer uses its own times, and one never noted gets an empty record through
    // operator[]; with no answer, such as a skipped question, the times of every card's actions
    // are used.
    const LessonProgressAnswer& times = event.answerKey ? _timesByAnswer[*event.answerKey] : _timesOfAnyAnswer;
    event.timeToAnswerWithoutHelp = times.timeToAnswerWithoutHelp;
    event.timeToAnswerWithHelp = times.timeToAnswerWithHelp;
    event.timeToShowHelpPressed = times.timeToShowHelpPressed;
    event.timeToSayPressed = times.timeToSayPressed;
    event.timeToSelectPressed = times.timeToSelectPressed;
    event.moment = moment;
    event.learningLang = learningLang;
    event.knownLang = knownLang;
    return event;
}

} // namespace orvalo
