/*
 * Ranks a question's answers by the points still to gain, read from the shared progress record,
 * and writes the learner's timings back into that record's entry for each answer.
 */
#include "QuestionTalkState.h"

#include "Support/Log.h"

#include <algorithm>

namespace orvalo {

QuestionTalkState::QuestionTalkState(std::shared_ptr<Question> question,
                                     std::shared_ptr<LessonProgressQuestion> progress)
    : TalkState(*question->ask), question(std::move(question)), _progress(std::move(progress)),
      _answersOrdered(this->question->answers) {
    // An ascending stable sort followed by a reverse puts most points first; among answers with
    // equal points, the one later in the question comes first.
    std::stable_sort(_answersOrdered.begin(), _answersOrdered.end(),
                     [this](const AnswerPtr& a, const AnswerPtr& b) {
                         return _calculatePointsToGet(*a) < _calculatePointsToGet(*b);
                     });
    std::reverse(_answersOrdered.begin(), _answersOrdered.end());
}

std::shared_ptr<LessonProgressAnswer> QuestionTalkState::_progressFor(const Answer& answer) const {
    if (answer.learningLang.empty())
        return nullptr;
    // Entries are keyed by the answer's first learning-language variant, so an answer with no
    // variants has no entry.
    const auto found = _progress->answers.find(answer.learningLang.front());
    return found == _progress->answers.end() ? nullptr : found->second;
}

int QuestionTalkState::_calculatePointsToGet(const Answer& answer) const {
    const auto progress = _progressFor(answer);
    // An answer without an entry counts as untouched, so it ranks with the first.
    if (!progress)
        return 2;
    if (progress->timeToAnswerWithoutHelp)
        return 0;
    if (progress->timeToAnswerWithHelp)
        return 1;
    return 2;
}

void QuestionTalkState::reportAnswerEvent(const Answer& answer, std::int64_t elapsedMs,
                                          AnswerEvent event) {
    log("Answered event: " + toString(event) + " in " + std::to_string(elapsedMs) + " ms");
    const auto progress = _progressFor(answer);
    // An answer without an entry is logged but its timing is not kept.
    if (progress)
        writeTime(*progress, event, elapsedMs);
}

} // namespace orvalo
