/*
 * Scores a lesson progress record from its answer entries, whichever question each entry belongs
 * to.
 */
#include "ProgressOperations.h"

#include <cmath>

namespace orvalo {

int ProgressOperations::calculateLessonProgressPercent(const LessonProgressStatus* status) {
    if (!status)
        return 0;
    long long score = 0;
    long long total = 0;
    for (const auto& [questionKey, question] : status->questions) {
        for (const auto& [answerKey, answer] : question->answers) {
            // Two answers said without help and one said with help give 5 of 6, which rounds to
            // 83.
            total += 2;
            if (answer->timeToAnswerWithoutHelp)
                score += 2;
            else if (answer->timeToAnswerWithHelp)
                score += 1;
        }
    }
    if (total == 0)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(score) * 100.0 / static_cast<double>(total)));
}

} // namespace orvalo
