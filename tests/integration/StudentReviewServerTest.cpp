/*
 * Runs the review flow against a real orvalo-server. Two one-question lessons are created, and two
 * practice events dated days back are appended for them. The history is listed into a
 * PracticeHistory whose outbox folder is new, and a TalkingScreen is driven through the greeting,
 * "review" and both answers. The test then checks each lesson's progress record, that no Review
 * card is left, that the review's two events reach the server, and that a history listed afresh
 * has nothing due in ReviewAgenda.
 */
#include "Interactive/TalkingScreen.h"
#include "ServerLessons.h"
#include "ServerProcess.h"
#include "TalkStateMachine/ReviewAgenda.h"
#include "crudl/LessonCrud.h"
#include "crudl/PracticeHistory.h"
#include "crudl/PracticeRestRepo.h"
#include "crudl/ProgressRestRepo.h"

#include <QTemporaryDir>
#include "support/PracticeEventOf.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr auto kCats = "Do you like cats?";
constexpr auto kRoses = "Are the roses red?";
constexpr auto kInvitation = "Great! What do you want to talk about?";

// Only the title, the question and its single answer variant differ between lessons, so each
// progress record can be found by its question key.
LessonPtr lessonWith(const std::string& title, const std::string& ask, const std::string& answer) {
    return Lesson::fromJson(Json{{"title", title},
                                 {"description", "opis"},
                                 {"learningLang", "en"},
                                 {"knownLang", "pl"},
                                 {"questions",
                                  Json::array({{{"ask", {{"learningLang", ask}, {"knownLang", "?"}}},
                                                {"answers", Json::array({{{"learningLang", Json::array({answer})},
                                                                          {"knownLang", "tr"}}})}}})}});
}

/// The learner's history as the app has it after a start: listed from the server.
std::shared_ptr<PracticeHistory> listedHistory(const std::shared_ptr<PracticeRestRepo>& backend, const QString& folder) {
    // A fresh folder holds no unsent events, so after refresh() events() holds just what the
    // server lists.
    auto history = std::make_shared<PracticeHistory>(backend, std::make_shared<PracticeOutbox>(folder));
    runTask(history->refresh());
    return history;
}

} // namespace

// Phrases of two lessons on the real orvalo-server fell due: the learner says
// "review", answers both by voice, and each lesson's record on the server holds
// its answer; the history listed again afterwards has nothing due, and the
// choice offers no review.
TEST(StudentReviewAgainstServer, DuePhrasesOfTwoLessonsAreReviewedIntoBothLessonsProgress) {
    QNetworkAccessManager network;
    RunningServer server;
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
    SignedInClient learner(server, network, "reviewer@example.com");
    const auto lessons = serverLessons(learner.client);
    const auto animals = runTask(lessons->createItem(lessonWith("Animals", kCats, "yes I do")));
    const auto garden = runTask(lessons->createItem(lessonWith("Garden", kRoses, "they are red")));
    const auto progress = std::make_shared<ProgressRestRepo>(learner.client);

    const auto practiceBackend = std::make_shared<PracticeRestRepo>(learner.client);
    QTemporaryDir thisRun;
    TalkingScreen talk;
    // The seeded dates count back from the talk's own clock, the same clock ReviewAgenda is given
    // at the end, so both events lie in its past.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(talk.clock->ms);
    // Earlier days' practice, already on the server.
    PracticeEvent roses = practiceEventOf(*garden->id, kRoses, AnswerWay::VoiceAfterReveal, now.addDays(-3));
    roses.answerKey = "they are red";
    PracticeEvent cats = practiceEventOf(*animals->id, kCats, AnswerWay::SelectedByHand, now.addDays(-2));
    cats.answerKey = "yes I do";
    // Both events are on the server before the history is listed, so they arrive as listed events,
    // not as unsent ones.
    runTask(practiceBackend->append({roses, cats}));
    const auto history = listedHistory(practiceBackend, thisRun.path());
    ASSERT_EQ(history->events().size(), 2u);
    talk.practice = history;
    talk.open(lessons, progress);
    talk.finishSpeaking();
    talk.say("Good morning!");
    talk.reach("How are you?");
    talk.say("Thank you, I'm good.");
    talk.reach(kInvitation);
    // The first card of the choice carries the number due: one phrase from each lesson makes 2.
    EXPECT_EQ(talk.screen->answers()[0].toMap()["due"], 2);

    talk.say("review");
    // The roses event is dated three days back and the cats event two.
    talk.reach(kRoses); // the most overdue first
    talk.say("they are red");
    talk.reach(kCats);
    talk.say("yes I do");
    talk.reach(kInvitation);

    const auto records = runTask(progress->list());
    ASSERT_EQ(records->items.size(), 2u);
    // The records are matched to their lessons by id, since their order is not asserted.
    for (const auto& record : records->items) {
        const bool isAnimals = record->lessonId == *animals->id;
        EXPECT_TRUE(isAnimals || record->lessonId == *garden->id) << record->lessonId;
        const Json saved = record->toJson()["questions"];
        const Json& said = isAnimals ? saved[kCats]["answers"]["yes I do"] : saved[kRoses]["answers"]["they are red"];
        // The clock is never advanced here, so each answer gets the same 600 ms that the student
        // mode tests add their clock advances to.
        EXPECT_EQ(said["timeToAnswerWithoutHelp"], 600) << record->lessonId;
    }
    // cardOf gives -1 when no card has the title.
    EXPECT_EQ(talk.cardOf("Review"), -1);
    // The review's events are sent in the background, so the server's list is polled for up to 10
    // s until it holds the two seeded events plus two new ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runTask(practiceBackend->list(PracticeMoment{})).size() == 4u; }, 10000))
        << "the review's two events reach the server";
    // A new empty outbox folder stands for a later start, so the listing reflects the server
    // alone.
    QTemporaryDir nextRun;
    const auto listedAgain = listedHistory(practiceBackend, nextRun.path());
    EXPECT_EQ(listedAgain->events().size(), 4u);
    // Both phrases were just answered by voice at the talk clock's time, so nothing is due for
    // en/pl.
    EXPECT_TRUE(ReviewAgenda(listedAgain, talk.clock).duePhrases("en", "pl").empty());
}
