#pragma once

#include "Grade.h"
#include "PracticeEvent.h"

#include <cstdint>
#include <string_view>

namespace orvalo {

/// Turns how a question was answered into the memory model's grade: by hand or
/// skipped is Again, by voice after revealing is Hard, by voice without help is
/// Good, and Easy when that unaided answer also came quickly.
class PracticeGrader {
public:
    Grade gradeOf(const PracticeEvent& event) const;

    /// The longest unaided answer time, in milliseconds, that still counts as quick.
    ///
    /// The question's clock starts when the app begins to say the question and
    /// stops when the recogniser matches the answer, so the time holds hearing
    /// the question, saying the answer and the recogniser's turn. The first two
    /// grow with the length of the texts: about 80 ms a character (speech runs
    /// at some 12 characters a second) for the question and the answer together.
    /// The recogniser polls its window every 500 ms and needs about a second or
    /// two to decode it, so 3 s are allowed on top. An answer inside this budget
    /// left almost no time to hesitate.
    static std::int64_t quickAnswerBudgetMs(std::string_view questionKey,
                                            std::string_view answerKey);

private:
    static constexpr std::int64_t kRecogniserAllowanceMs = 3000;
    static constexpr std::int64_t kMsPerCharacter = 80;
};

} // namespace orvalo
