/*
 * Checks that PracticeGrader turns how a phrase was answered into a Grade. An answer by hand or a
 * skip gives Again, and voice after revealing gives Hard. Voice without help gives Good, or Easy
 * when the time fits a budget that grows with the characters of question and answer. Each table
 * row builds a minimal event and compares grades by name.
 */
#include "Review/PracticeGrader.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace orvalo;

namespace {

// The answer key is optional because a skip has none; the time only matters for answers by voice
// without help.
struct GradeCase {
    const char* description;
    AnswerWay way;
    std::string questionKey;
    std::optional<std::string> answerKey;
    std::optional<std::int64_t> timeToAnswerWithoutHelp;
    Grade grade;
};

// "How are you?" + "I am fine": 21 characters, a quick budget of 3000 + 21 × 80 = 4680 ms.
// "Jak się masz?" + "Dziękuję, dobrze": 29 characters in 31 bytes, 5320 ms.
const std::vector<GradeCase> kGradeCases{
    {"by hand", AnswerWay::SelectedByHand, "How are you?", "I am fine", std::nullopt, Grade::Again},
    {"by hand after a quick wrong try", AnswerWay::SelectedByHand, "How are you?", "I am fine", 900,
     Grade::Again},
    {"skipped", AnswerWay::Skipped, "How are you?", std::nullopt, std::nullopt, Grade::Again},
    {"by voice after revealing", AnswerWay::VoiceAfterReveal, "How are you?", "I am fine",
     std::nullopt, Grade::Hard},
    {"by voice without help, time unknown", AnswerWay::VoiceUnaided, "How are you?", "I am fine",
     std::nullopt, Grade::Good},
    {"by voice without help, slow", AnswerWay::VoiceUnaided, "How are you?", "I am fine", 4681,
     Grade::Good},
    {"by voice without help, just in the budget", AnswerWay::VoiceUnaided, "How are you?",
     "I am fine", 4680, Grade::Easy},
    {"by voice without help, fast", AnswerWay::VoiceUnaided, "How are you?", "I am fine", 2500,
     Grade::Easy},
    {"budget counts characters, not bytes", AnswerWay::VoiceUnaided, "Jak się masz?",
     "Dziękuję, dobrze", 5400, Grade::Good},
    {"accented text in its budget", AnswerWay::VoiceUnaided, "Jak się masz?", "Dziękuję, dobrze",
     5320, Grade::Easy},
};

// Lets gtest name a failing row by its description instead of dumping its bytes.
void PrintTo(const GradeCase& sample, std::ostream* out) {
    *out << sample.description;
}

class GradeTest : public testing::TestWithParam<GradeCase> {};

TEST_P(GradeTest, GradeFollowsHowThePhraseWasAnswered) {
    const auto& sample = GetParam();
    // Only the fields the grader reads are set; the rest keep their defaults.
    PracticeEvent event;
    event.lessonId = "lesson-1";
    event.questionKey = sample.questionKey;
    event.answerKey = sample.answerKey;
    event.way = sample.way;
    event.timeToAnswerWithoutHelp = sample.timeToAnswerWithoutHelp;

    // Grades are compared through toString, so a failure prints their names rather than enum
    // numbers.
    EXPECT_EQ(toString(PracticeGrader().gradeOf(event)), toString(sample.grade))
        << sample.description;
}

INSTANTIATE_TEST_SUITE_P(PracticeGrader, GradeTest, testing::ValuesIn(kGradeCases));

} // namespace
