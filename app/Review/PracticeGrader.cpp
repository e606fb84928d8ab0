/*
 * Grades a finished question by its answer way. An unaided voice answer counts as Easy only within
 * a time budget that grows with the characters of the question and the answer.
 */
#include "PracticeGrader.h"

#include <algorithm>

namespace orvalo {

namespace {

// Characters, not bytes: Polish or German text takes as long to say whatever
// its UTF-8 length.
std::int64_t characterCount(std::string_view utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per code
    // point; "żółw" is 7 bytes but 4 characters.
    return std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    });
}

} // namespace

std::int64_t PracticeGrader::quickAnswerBudgetMs(std::string_view questionKey,
                                                 std::string_view answerKey) {
    // For example, 10 question and 15 answer characters give 3000 + 80·25 = 5000 ms.
    return kRecogniserAllowanceMs +
           kMsPerCharacter * (characterCount(questionKey) + characterCount(answerKey));
}

Grade PracticeGrader::gradeOf(const PracticeEvent& event) const {
    switch (event.way) {
    case AnswerWay::VoiceUnaided: {
        // An unaided answer with no recorded time is graded Good, not Easy.
        const bool quick = event.timeToAnswerWithoutHelp &&
                           *event.timeToAnswerWithoutHelp <=
                               quickAnswerBudgetMs(event.questionKey, event.answerKey.value_or(""));
        return quick ? Grade::Easy : Grade::Good;
    }
    case AnswerWay::VoiceAfterReveal:
        return Grade::Hard;
    case AnswerWay::SelectedByHand:
    case AnswerWay::Skipped:
        return Grade::Again;
    }
    return Grade::Again;
}

} // namespace orvalo
