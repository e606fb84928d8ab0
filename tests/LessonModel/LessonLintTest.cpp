/*
 * Tests LessonLint::check, which takes a list of lessons and returns warnings, each carrying a
 * lessonIndex, a message and the places in the lesson it concerns. Every case damages its own copy
 * of one clean lesson through lessonWith. messagesFor flattens warnings into "index message"
 * strings, and a local place renderer turns places into field and index tuples. The cases cover
 * empty texts and variants, repeated asks, answers shadowed by earlier ones, unsupported language
 * codes, and titles found inside another title of the same language pair.
 */
#include "LessonModel/JsonText.h"
#include "LessonModel/LessonLint.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// A clean en-pl lesson; each case damages a copy of it.
constexpr const char* kLesson = R"({
  "title": "At the café", "description": "W kawiarni", "learningLang": "en", "knownLang": "pl",
  "questions": [
    {"ask": {"learningLang": "What would you like?", "knownLang": "Co podać?"},
     "answers": [
       {"learningLang": ["A tea, please", "tea"], "knownLang": "Herbatę, proszę"},
       {"learningLang": ["A coffee, please", "coffee"], "knownLang": "Kawę, proszę"}]},
    {"ask": {"learningLang": "Anything else?", "knownLang": "Coś jeszcze?"},
     "answers": [
       {"learningLang": ["No, thank you", "no thanks"], "knownLang": "Nie, dziękuję"},
       {"learningLang": ["Yes, a cake", "a cake"], "knownLang": "Tak, ciastko"}]}
  ]})";

// Reparses kLesson on every call so no case sees another's changes; if the change leaves JSON that
// Lesson::fromJson rejects, the exception propagates out of the test.
LessonPtr lessonWith(const std::function<void(Json&)>& change) {
    Json json = parseJsonText(kLesson);
    change(json);
    return Lesson::fromJson(json);
}

// lessonIndex is the position in the list passed to check, and warnings keep the order check
// returns them in.
std::vector<std::string> messagesFor(const std::vector<LessonPtr>& lessons) {
    std::vector<std::string> messages;
    for (const auto& warning : LessonLint::check(lessons))
        messages.push_back(std::to_string(warning.lessonIndex) + " " + warning.message);
    return messages;
}

} // namespace

TEST(LessonLint, WarnsAboutEachProblemOfOneLesson) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::vector<std::string> expected;
    };
    const auto answers = [](Json& j, int q) -> Json& { return j["questions"][q]["answers"]; };
    // Messages count questions, answers and variants from 1. They quote the ask text and the
    // answer's first variant, and the clean lesson yields no warnings.
    const std::vector<Case> cases{
        {"clean", [](Json&) {}, {}},
        {"empty variant",
         [&](Json& j) { answers(j, 0)[1]["learningLang"][1] = " ?"; },
         {"0 question 1 \"What would you like?\": answer 2 \"A coffee, please\": variant 2 is "
          "empty once punctuation is ignored, so it never matches"}},
        {"empty answer translation",
         [&](Json& j) { answers(j, 1)[0]["knownLang"] = ""; },
         {"0 question 2 \"Anything else?\": answer 1 \"No, thank you\": empty translation"}},
        {"empty ask translation",
         [](Json& j) { j["questions"][1]["ask"]["knownLang"] = " "; },
         {"0 question 2 \"Anything else?\": empty translation"}},
        {"repeated ask, ignoring punctuation and case",
         [](Json& j) { j["questions"][1]["ask"]["learningLang"] = "what would you like"; },
         {"0 question 2 \"what would you like\": same ask text as question 1"}},
        {"answer shadowed by one earlier answer",
         [&](Json& j) { answers(j, 0)[1]["learningLang"] = {"more tea, please", "tea with milk"}; },
         {"0 question 1 \"What would you like?\": answer 2 \"more tea, please\": can never be "
          "recognised, an earlier answer matches every variant (answer 1 \"A tea, please\")"}},
        {"answer shadowed by several earlier answers together",
         [&](Json& j) {
             // Both new variants contain "tea", a variant of answer 1, as a whole word, and the
             // expected message names answer 1.
             answers(j, 0).push_back({{"learningLang", {"tea or coffee", "coffee and tea"}},
                                      {"knownLang", "Herbata lub kawa"}});
         },
         {"0 question 1 \"What would you like?\": answer 3 \"tea or coffee\": can never be "
          "recognised, an earlier answer matches every variant (answer 1 \"A tea, please\")"}},
        {"earlier variants only inside other words",
         [&](Json& j) { answers(j, 0)[1]["learningLang"] = {"teapot", "instead"}; },
         {}},
        {"one variant still reachable",
         [&](Json& j) { answers(j, 0)[1]["learningLang"] = {"tea with milk", "milk"}; },
         {}},
        {"unknown languages",
         [](Json& j) { j["learningLang"] = "fr"; j["knownLang"] = "EN"; },
         {"0 learning language \"fr\" is not a supported language",
          "0 known language \"EN\" is not a supported language"}},
    };
    // The table also fixes what is not flagged. "teapot" and "instead" hold "tea" only inside
    // longer words, so they are not flagged, nor is an answer whose "milk" variant no earlier
    // answer matches. "EN" is rejected while the clean lesson's "en" passes, so language codes are
    // compared with their case.
    for (const auto& testCase : cases)
        EXPECT_EQ(messagesFor({lessonWith(testCase.change)}), testCase.expected) << testCase.name;
}

TEST(LessonLint, TitleContainingAnotherTitleOfTheSamePair) {
    // cafe and atTheCafe share the clean lesson's language pair; otherPair keeps the title Café
    // but changes the known language.
    const auto cafe = lessonWith([](Json& j) { j["title"] = "Café"; });
    const auto atTheCafe = lessonWith([](Json&) {});
    const auto otherPair = lessonWith([](Json& j) { j["title"] = "Café"; j["knownLang"] = "de"; });
    // The warning goes to the lesson whose title contains the other, index 1 here, and Café is
    // found in "At the café" despite the different case.
    EXPECT_EQ(messagesFor({cafe, atTheCafe}),
              (std::vector<std::string>{"1 title \"At the café\" contains the title \"Café\" of "
                                        "another lesson of the same pair, so saying it may pick "
                                        "that lesson"}));
    EXPECT_TRUE(messagesFor({atTheCafe, otherPair}).empty());
    // Titles that match once case, accents and punctuation are ignored each contain the other, so
    // both lessons are warned. A title inside a longer word, as in "Cafés", is not flagged.
    EXPECT_EQ(messagesFor({cafe, lessonWith([](Json& j) { j["title"] = "cafe!"; })}).size(), 2u);
    EXPECT_TRUE(messagesFor({cafe, lessonWith([](Json& j) { j["title"] = "Cafés at night"; })}).empty());
}

// An editor shows a problem beside the texts that make it: each warning names them.
TEST(LessonLint, NamesTheTextsEachProblemIsAbout) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expected;
    };
    // Renders a place as its field number, then its question, answer and variant indices, with -
    // for an unset index. These indices start at 0, unlike the 1-based numbers in messages.
    const auto place = [](const LintPlace& p) {
        const auto index = [](const std::optional<std::size_t>& i) { return i ? std::to_string(*i) : "-"; };
        return std::to_string(static_cast<int>(p.field)) + ":" + index(p.question) + "/" + index(p.answer) + "/" +
               index(p.variant);
    };
    const auto answers = [](Json& j, int q) -> Json& { return j["questions"][q]["answers"]; };
    // Fields: 0 Language, 1 Title, 2 Description, 3 Ask, 4 AskTranslation, 5 Variant, 6 AnswerTranslation.
    const std::vector<Case> cases{
        {"unknown language", [](Json& j) { j["knownLang"] = "xx"; }, "0:-/-/-"},
        {"empty title", [](Json& j) { j["title"] = "?"; }, "1:-/-/-"},
        {"empty description", [](Json& j) { j["description"] = ""; }, "2:-/-/-"},
        {"empty ask", [](Json& j) { j["questions"][1]["ask"]["learningLang"] = ""; }, "3:1/-/-"},
        {"repeated ask", [](Json& j) { j["questions"][1]["ask"]["learningLang"] = "What would you like"; },
         "3:1/-/- 3:0/-/-"},
        {"empty ask translation", [](Json& j) { j["questions"][0]["ask"]["knownLang"] = ""; }, "4:0/-/-"},
        {"no variant", [&](Json& j) { answers(j, 1)[1]["learningLang"] = Json::array(); }, "5:1/1/-"},
        {"empty variant", [&](Json& j) { answers(j, 0)[1]["learningLang"][1] = "!"; }, "5:0/1/1"},
        {"shadowed answer", [&](Json& j) { answers(j, 0)[1]["learningLang"] = {"tea", "tea please"}; },
         "5:0/1/- 5:0/0/-"},
        {"empty answer translation", [&](Json& j) { answers(j, 1)[0]["knownLang"] = " "; }, "6:1/0/-"},
    };
    // The places of all warnings are joined in order. A repeated ask and a shadowed answer each
    // give two places: first the flagged text, then the earlier one it clashes with.
    for (const auto& testCase : cases) {
        std::vector<std::string> places;
        for (const auto& warning : LessonLint::check({lessonWith(testCase.change)}))
            for (const auto& p : warning.places)
                places.push_back(place(p));
        std::string joined;
        for (const auto& p : places)
            joined += (joined.empty() ? "" : " ") + p;
        EXPECT_EQ(joined, testCase.expected) << testCase.name;
    }
    // A title clash gives one warning with one Title place and no indices; which lesson it
    // concerns comes from lessonIndex, not from the place.
    const auto cafe = lessonWith([](Json& j) { j["title"] = "Café"; });
    const auto warnings = LessonLint::check({lessonWith([](Json&) {}), cafe});
    ASSERT_EQ(warnings.size(), 1u);
    ASSERT_EQ(warnings[0].places.size(), 1u);
    EXPECT_EQ(place(warnings[0].places[0]), "1:-/-/-");
}
