/*
 * Tests student mode's review of due phrases and the summary shown when a lesson ends, driving the
 * screen through TalkingScreen's open, say, reach and card helpers. The fixture stocks one Colours
 * lesson and a practice history holding a phrase of a lesson named weather that the repository
 * lacks. reachInvitation then walks the greeting small talk up to the topic invitation, where the
 * answer cards appear. Tests add practice events or stored progress before that walk, since the
 * cards and the summary are built from them.
 */
#include "Interactive/TalkingScreen.h"
#include "TalkStateMachine/TalkFakes.h"
#include "support/PracticeEventOf.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Exact lines given to reach() and to practice records; kSky and kGrass must match the asks in the
// lesson JSON below.
constexpr auto kSky = "Is the sky blue?";
constexpr auto kGrass = "What colour is grass?";
constexpr auto kInvitation = "Great! What do you want to talk about?";

// Two questions with three answers in all (yes it is, no, green); two unaided answers out of these
// three give the summary's 67 %.
LessonPtr coloursLesson() {
    return Lesson::fromJson(Json::parse(R"({"title":"Colours","description":"Kolory","learningLang":"en",
        "knownLang":"pl","questions":[
        {"ask":{"learningLang":"Is the sky blue?","knownLang":"Czy niebo jest niebieskie?"},
         "answers":[{"learningLang":["yes it is"],"knownLang":"tak"},{"learningLang":["no"],"knownLang":"nie"}]},
        {"ask":{"learningLang":"What colour is grass?","knownLang":"Jakiego koloru jest trawa?"},
         "answers":[{"learningLang":["green"],"knownLang":"zielona"}]}]})"));
}

/// Student mode over a practice history in which one phrase of another
/// lesson, "Weather", is due since yesterday.
class StudentReview : public testing::Test, protected TalkingScreen {
protected:
    // Handed to the screen by open(), so tests seed lessons and stored progress before calling
    // reachInvitation.
    std::shared_ptr<FakeLessonRepository> lessons = std::make_shared<FakeLessonRepository>();
    std::shared_ptr<FakeProgressRepo> progress = std::make_shared<FakeProgressRepo>();
    LessonPtr colours = coloursLesson();

    void SetUp() override {
        lessons->lessons = {colours};
        // Two days old, so it has been due since yesterday, but no repository lesson has the id
        // weather, so review can never ask it.
        practice->record(practiceEventOf("weather", "Is it raining?", AnswerWay::SelectedByHand, now().addDays(-2)));
    }

    // Reads the fixture's clock, so practice dates are relative to the time the screen sees.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock->ms); }

    void reachInvitation() {
        open(lessons, progress);
        // Lets the greeting end, so the screen is listening before the first answer.
        finishSpeaking();
        say("Good morning!");
        reach("How are you?");
        say("Thank you, I'm good.");
        reach(kInvitation);
    }

    // Searches the progress saved through the repository for the Colours lesson's id; returns
    // nullptr when none was stored.
    LessonProgressStatusPtr storedColours() const {
        for (const auto& record : progress->stored)
            if (record->lessonId == colours->makeUniqueId())
                return record;
        return nullptr;
    }
};

} // namespace

TEST_F(StudentReview, TheReviewCardComesFirstWithTheNumberOfDuePhrases) {
    // A due phrase from a lesson the repository holds, so a review card appears and counts this
    // phrase alone.
    practice->record(practiceEventOf(colours->makeUniqueId(), kGrass, AnswerWay::SelectedByHand, now().addDays(-3)));
    reachInvitation();
    const auto cards = screen->answers();
    ASSERT_EQ(cards.size(), 2);
    const auto review = cards[0].toMap();
    EXPECT_EQ(review["learning"], "Review");
    EXPECT_EQ(review["known"], "Powtórka");
    EXPECT_EQ(review["due"], 1); // the phrase of the deleted "Weather" cannot be asked
    // The review card carries no percentage, and the lesson card carries no due count.
    EXPECT_FALSE(review["percent"].isValid());
    EXPECT_EQ(cards[1].toMap()["learning"], "Colours");
    EXPECT_FALSE(cards[1].toMap()["due"].isValid());
}

TEST_F(StudentReview, NoReviewCardWhileNothingIsDue) {
    reachInvitation();
    // Only the unaskable weather phrase is due, which does not produce a review card.
    ASSERT_EQ(screen->answers().size(), 1);
    EXPECT_EQ(screen->answers()[0].toMap()["learning"], "Colours");
}

class ReviewChoice : public StudentReview, public testing::WithParamInterface<bool> {};

TEST_P(ReviewChoice, AsksTheDueQuestionAndSavesItsLessonsProgress) {
    practice->record(practiceEventOf(colours->makeUniqueId(), kGrass, AnswerWay::SelectedByHand, now().addDays(-3)));
    reachInvitation();
    // true answers by voice; false taps card 0, which is the review card because it comes first.
    if (GetParam())
        say("review please");
    else
        screen->selectAnswer(0);
    reach(kGrass);
    say("green");
    reach(kInvitation);

    const auto saved = storedColours();
    ASSERT_TRUE(saved);
    EXPECT_EQ(progress->stored.size(), 1u);
    // Only Colours progress is saved, and it holds the unaided answer time the screen measured for
    // green.
    EXPECT_EQ(saved->questions.at(kGrass)->answers.at("green")->timeToAnswerWithoutHelp, 600);
    EXPECT_EQ(screen->lessonSummary().first(), "Said without help: 1");
}

INSTANTIATE_TEST_SUITE_P(StudentReview, ReviewChoice, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByVoice" : "ByHand");
                         });

// Due by tomorrow: the phrase of "Weather", and each of the lesson's phrases
// answered by hand or after showing it (a quick unaided answer is due in days).
struct SummaryCase {
    // Suffix of the instantiated test's name.
    const char* name;
    /// Per question, how it is answered: "voice", "help" (its card shown, then said) or "hand".
    std::vector<std::string> ways;
    /// "green" said without help before this lesson.
    bool playedBefore;
    // Expected summary lines, in display order.
    QStringList lines;
};

class SummaryTable : public StudentReview, public testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTable, TheLessonsEndIsSummedUpBeforeTheConversationGoesOn) {
    // Seeds Colours progress with green already said unaided, which the case expects to show as 33
    // % before.
    if (GetParam().playedBefore) {
        auto before = LessonProgressStatus::fromJson(Json::parse(
            R"({"lessonId":")" + colours->makeUniqueId() +
            R"(","version":1,"questions":{"What colour is grass?":{"answers":{"green":{"timeToAnswerWithoutHelp":900}}}}})"));
        progress->stored = {before};
    }
    reachInvitation();
    say("Colours");
    // Created after the lesson is chosen, so it counts only the summary set at the lesson's end.
    QSignalSpy summaryChanged(screen.get(), &InteractiveTalkWidgetController::lessonSummaryChanged);
    const std::vector<std::pair<std::string, std::string>> questions{{kSky, "yes it is"}, {kGrass, "green"}};
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const auto& [ask, answer] = questions[i];
        reach(ask);
        const std::string& way = GetParam().ways[i];
        // help shows the card and then says the answer, hand picks the card without speaking, and
        // voice only says it.
        if (way == "help")
            screen->showAnswer(cardOf(answer));
        if (way == "hand")
            screen->selectAnswer(cardOf(answer));
        else
            say(answer);
    }
    reach(kInvitation);
    EXPECT_EQ(screen->lessonSummary(), GetParam().lines);
    // The summary is set once, at the lesson's end, and does not change while the conversation
    // goes on.
    EXPECT_EQ(summaryChanged.count(), 1);

    // Closing the summary empties it.
    screen->closeSummary();
    EXPECT_TRUE(screen->lessonSummary().isEmpty());
}

// Due counts are the weather phrase plus each phrase answered with help or by hand: 1, 2, then 3.
// In these cases the hint line appears only when hand answers leave progress at 0 %, not when
// earlier progress stays at 33 %.
INSTANTIATE_TEST_SUITE_P(
    StudentReview, SummaryTable,
    testing::Values(
        SummaryCase{"AllSaidWithoutHelp", {"voice", "voice"}, false,
                    {"Said without help: 2", "Said with help: 0", "Chosen by hand: 0",
                     "Lesson progress: 0 % before, 67 % now", "Phrases due for review by tomorrow: 1"}},
        SummaryCase{"OneSaidAfterShowingIt", {"help", "voice"}, false,
                    {"Said without help: 1", "Said with help: 1", "Chosen by hand: 0",
                     "Lesson progress: 0 % before, 50 % now", "Phrases due for review by tomorrow: 2"}},
        SummaryCase{"AllByHandStaysAtZeroAndSaysWhy", {"hand", "hand"}, false,
                    {"Said without help: 0", "Said with help: 0", "Chosen by hand: 2",
                     "Lesson progress: 0 % before, 0 % now", "Phrases due for review by tomorrow: 3",
                     "Answers chosen by hand count nothing in the lesson's percentage: say them aloud to raise it."}},
        SummaryCase{"ByHandAfterEarlierProgressKeepsIt", {"hand", "hand"}, true,
                    {"Said without help: 0", "Said with help: 0", "Chosen by hand: 2",
                     "Lesson progress: 33 % before, 33 % now", "Phrases due for review by tomorrow: 3"}}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });

// The finished lesson's summary stays through the invitation and the next lesson's choice, and is
// gone by that lesson's first question.
TEST_F(StudentReview, TheSummaryGoesWhenTheNextLessonStarts) {
    reachInvitation();
    say("Colours");
    reach(kSky);
    // no is the sky question's second accepted answer.
    say("no");
    reach(kGrass);
    say("green");
    reach(kInvitation);
    EXPECT_FALSE(screen->lessonSummary().isEmpty());
    say("Colours");
    reach(kSky);
    EXPECT_TRUE(screen->lessonSummary().isEmpty());
}
