#pragma once

#include "Review/AnswerWay.h"

#include <cstddef>
#include <optional>

namespace orvalo {

/// What a lesson or a review came to, as the student screen shows it at the end.
class LessonSummary {
public:
    /// Counts one finished question.
    void count(AnswerWay way);

    int answeredWithoutHelp() const { return _withoutHelp; }
    int answeredWithHelp() const { return _withHelp; }
    int answeredByHand() const { return _byHand; }

    /// The lesson's percentage when it started and when it ended; none for a
    /// review, which asks from several lessons.
    std::optional<int> percentBefore;
    std::optional<int> percentAfter;
    /// The pair's phrases due by the end of tomorrow; none without a practice history.
    std::optional<std::size_t> dueByTomorrow;

    /// The lesson still stands at 0 % after answers chosen by hand, which count
    /// nothing in the percentage: the learner should be told why.
    bool handAnswersLeftItAtZero() const { return _byHand > 0 && percentAfter == 0; }

private:
    int _withoutHelp = 0;
    int _withHelp = 0;
    int _byHand = 0;
};

} // namespace orvalo
