/*
 * Exercises the lesson-progress record in three ways: the percentage score from
 * ProgressOperations, JSON decoding and encoding of LessonProgressStatus and
 * LessonProgressListResponse, and the toString diagnostic text. A local helper builds a
 * one-question record from a string of per-answer states, so each score case reads as a short
 * pattern whose percentage can be traced by hand. Decoding cases check both the accepted shape and
 * the exact TypeError message, including the dotted field path.
 */
#include "Support/Exception.h"
#include "LessonModel/JsonText.h"
#include "LessonModel/LessonProgressListResponse.h"
#include "LessonModel/ProgressOperations.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Builds a one-question record from answer states: 'W' said without help,
// 'H' said with help only, 'B' both, 'S' only revealed/said/selected, '-' untouched.
LessonProgressStatus recordWith(const std::string& answerStates) {
    LessonProgressStatus status;
    status.lessonId = "lesson";
    auto question = std::make_shared<LessonProgressQuestion>();
    // Each character becomes one answer keyed "answer i", so the answer count equals the string
    // length and '-' leaves every timer unset.
    for (std::size_t i = 0; i < answerStates.size(); ++i) {
        auto answer = std::make_shared<LessonProgressAnswer>();
        const char state = answerStates[i];
        if (state == 'W' || state == 'B')
            answer->timeToAnswerWithoutHelp = 1000;
        if (state == 'H' || state == 'B')
            answer->timeToAnswerWithHelp = 2000;
        // 'S' sets only the help, say and select timers and never the two answer times, so it
        // shows that pressing buttons alone earns nothing.
        if (state == 'S') {
            answer->timeToShowHelpPressed = 1;
            answer->timeToSayPressed = 2;
            answer->timeToSelectPressed = 3;
        }
        question->answers["answer " + std::to_string(i)] = answer;
    }
    status.questions["question"] = question;
    return status;
}

} // namespace

// An answer said without help (W or B) earns 2 points, one said only with help earns 1, and the
// percentage is points × 100 / (2 × answers). Example: "WH-" gives (2 + 1) × 100 / 6 = 50, and
// "H--" gives 100 / 6 = 16.67, which rounds to 17.
TEST(ProgressPercent, ScoresTwoPerAnswerRoundedHalfAwayFromZero) {
    const std::vector<std::pair<std::string, int>> cases{
        {"WH-", 50}, {"H-", 25}, {"H--", 17}, {"HH-", 33}, {"B", 100}, {"W", 100},
        {"S", 0},    {"SSSW", 25}, {"H", 50}, {"HHH-----", 19}, // 3/16 = 18.75
        {"H-------", 6},                                         // 1/16 = 6.25
        {"HHHHHHH-", 44},                                        // 7/16 = 43.75
        {"", 0},                                                 // no answer entries
    };
    // The pattern is streamed with each failure, so a failing case names itself.
    for (const auto& [states, expected] : cases) {
        const auto record = recordWith(states);
        EXPECT_EQ(ProgressOperations::calculateLessonProgressPercent(&record), expected) << states;
    }
    // A null record and a record with no questions both score 0 rather than dividing by a zero
    // answer count.
    EXPECT_EQ(ProgressOperations::calculateLessonProgressPercent(nullptr), 0);
    LessonProgressStatus noQuestions;
    EXPECT_EQ(ProgressOperations::calculateLessonProgressPercent(&noQuestions), 0);
}

// Isolates the exact-half case: 12.5 must become 13, so truncation or rounding half to even (both
// giving 12) would fail.
TEST(ProgressPercent, ExactHalfRoundsAwayFromZero) {
    const auto record = recordWith("H---"); // 1 × 100 / 8 = 12.5
    EXPECT_EQ(ProgressOperations::calculateLessonProgressPercent(&record), 13);
}

// Decoding keeps the JSON key order for questions and answers, turns 4.0 into 4 and 12.9 into 12
// by truncation, ignores the unknown "extra" key and leaves an absent owner empty.
TEST(ProgressJson, DecodesInOrderTruncatesAndWritesNulls) {
    const Json json = parseJsonText(R"({
      "lessonId": "L1", "version": 4.0, "createdAt": "2026-01-01", "extra": 1,
      "questions": {
        "Second?": {"answers": {"b": {"timeToSayPressed": 12.9}}},
        "First?": {"answers": {"z": {}, "a": {"timeToAnswerWithoutHelp": 1500}}}
      }})");
    const auto status = LessonProgressStatus::fromJson(json);
    EXPECT_EQ(status->version, 4);
    EXPECT_FALSE(status->owner.has_value());
    EXPECT_EQ(status->questions.begin()->first, "Second?");
    const auto& first = status->questions.at("First?")->answers;
    EXPECT_EQ(first.begin()->first, "z");
    EXPECT_EQ(first.at("a")->timeToAnswerWithoutHelp, 1500);
    EXPECT_EQ(status->questions.at("Second?")->answers.at("b")->timeToSayPressed, 12);

    // Encoding writes every known field in a fixed order (lessonId, questions, owner, version,
    // createdAt, updatedAt), null where unset, and drops "extra". The dump is therefore compared
    // as exact text.
    const Json encoded = status->toJson();
    EXPECT_EQ(encoded.dump(),
              R"({"lessonId":"L1","questions":{"Second?":{"answers":{"b":{"timeToAnswerWithoutHelp":null,)"
              R"("timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,"timeToSayPressed":12,)"
              R"("timeToSelectPressed":null}}},"First?":{"answers":{"z":{"timeToAnswerWithoutHelp":null,)"
              R"("timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,"timeToSayPressed":null,)"
              R"("timeToSelectPressed":null},"a":{"timeToAnswerWithoutHelp":1500,"timeToAnswerWithHelp":null,)"
              R"("timeToShowHelpPressed":null,"timeToSayPressed":null,"timeToSelectPressed":null}}}},)"
              R"("owner":null,"version":4,"createdAt":"2026-01-01","updatedAt":null})");
}

// A single violation at any depth makes fromJson throw TypeError rather than return a partial
// record. The message gives the dotted path, what was expected and the JSON type found.
TEST(ProgressJson, ViolationsFailTheWholeDecode) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"questions": {}})", "lessonId: missing, expected a string"},
        {R"({"lessonId": 3, "questions": {}})", "lessonId: expected a string, got number"},
        {R"({"lessonId": "x", "questions": []})", "questions: expected an object, got array"},
        {R"({"lessonId": "x", "questions": {"q": {"answers": 1}}})",
         "questions.q.answers: expected an object, got number"},
        {R"({"lessonId": "x", "questions": {"q": {"answers": {"a": {"timeToSayPressed": "1"}}}}})",
         "questions.q.answers.a.timeToSayPressed: expected a number, got string"},
        {R"({"lessonId": "x", "questions": {}, "owner": 5})", "owner: expected a string or null, got number"},
    };
    for (const auto& [text, message] : cases) {
        try {
            LessonProgressStatus::fromJson(parseJsonText(text));
            // Reached only when decoding did not throw, which is itself a failure.
            ADD_FAILURE() << "decoded " << text;
        } catch (const TypeError& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
    // The list wrapper also fails as a whole when one item is not an object, and an empty list
    // round-trips to {"items":[]}.
    EXPECT_THROW(LessonProgressListResponse::fromJson(parseJsonText(R"({"items": [1]})")), TypeError);
    EXPECT_EQ(LessonProgressListResponse::fromJson(parseJsonText(R"({"items": []})"))->toJson().dump(),
              R"({"items":[]})");
}

// Pins the diagnostic text exactly, including its irregular spacing and line breaks, so any change
// in indentation breaks these comparisons.
TEST(ProgressText, RendersTheDiagnosticForms) {
    EXPECT_EQ(LessonProgressAnswer().toString(),
              "LessonProgressAnswer{timeToAnswerWithoutHelp: null, timeToAnswerWithHelp: null, "
              "timeToShowHelpPressed: null, timeToSayPressed: null, timeToSelectPressed: null}");

    auto status = recordWith("W-");
    status.version = 3;
    const std::string answerW =
        "LessonProgressAnswer{timeToAnswerWithoutHelp: 1000, timeToAnswerWithHelp: null, "
        "timeToShowHelpPressed: null, timeToSayPressed: null, timeToSelectPressed: null}";
    const std::string answerEmpty = LessonProgressAnswer().toString();
    // The expected form is assembled from its pieces: the first answer follows a newline and eight
    // spaces, the second follows four spaces, a newline and four spaces, and the text ends with a
    // newline.
    const std::string question = "LessonProgressQuestion{answers: \n        answer 0: " + answerW +
                                 "    \n    answer 1: " + answerEmpty + "\n";
    EXPECT_EQ(status.questions.at("question")->toString(), question);
    // The status part shows only lessonId, version and updatedAt; each question then follows a
    // newline and two spaces.
    EXPECT_EQ(status.toString(), "LessonProgressStatus{lessonId: lesson, version: 3, updatedAt: null}, "
                                 "questions: \n  question: " + question + "\n");
}
