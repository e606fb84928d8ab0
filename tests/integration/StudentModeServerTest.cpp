#include "Interactive/TalkingScreen.h"
#include "ServerLessons.h"
#include "ServerProcess.h"
#include "crudl/LessonCrud.h"
#include "crudl/PracticeHistory.h"
#include "crudl/PracticeRestRepo.h"
#include "crudl/ProgressRestRepo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr auto kCats = "Do you like cats?";
constexpr auto kDog = "Is it a dog?";
constexpr auto kBird = "Is it a bird?";
constexpr auto kInvitation = "Great! What do you want to talk about?";

LessonPtr farmLesson() {
    return Lesson::fromJson(Json::parse(R"({"title":"On the farm","description":"Na farmie","learningLang":"en",
        "knownLang":"pl","questions":[
        {"ask":{"learningLang":"Do you like cats?","knownLang":"Lubisz koty?"},
         "answers":[{"learningLang":["yes"],"knownLang":"tak"},{"learningLang":["no"],"knownLang":"nie"}]},
        {"ask":{"learningLang":"Is it a dog?","knownLang":"Czy to pies?"},
         "answers":[{"learningLang":["it is a dog"],"knownLang":"to jest pies"}]},
        {"ask":{"learningLang":"Is it a bird?","knownLang":"Czy to ptak?"},
         "answers":[{"learningLang":["it is a bird"],"knownLang":"to jest ptak"}]}]})"));
}

/// A signed-in learner on a real orvalo-server that holds the farm lesson.
class StudentModeAgainstServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
        learner.emplace(server, network, "learner@example.com");
        lessons = serverLessons(learner->client);
        farm = runTask(lessons->createItem(farmLesson()));
        progress = std::make_shared<ProgressRestRepo>(learner->client);
    }

    /// Opens student mode and talks up to the farm lesson's first question.
    void openTheFarm(TalkingScreen& talk) {
        talk.open(lessons, progress);
        talk.finishSpeaking();
        talk.say("Good morning!");
        talk.reach("How are you?");
        talk.say("Thank you, I'm good.");
        talk.reach(kInvitation);
        talk.say("On the farm");
        talk.reach(kCats);
    }

    QNetworkAccessManager network;
    RunningServer server;
    std::optional<SignedInClient> learner;
    std::shared_ptr<LessonCrud> lessons;
    LessonPtr farm;
    std::shared_ptr<ProgressRestRepo> progress;
};

} // namespace

// A learner talks through a lesson of the backend on the real orvalo-server:
// one answer by voice, one by voice after showing it, one by hand. The record
// on the server holds each timing in its own field, and the next offer shows
// the lesson with its new percentage.
TEST_F(StudentModeAgainstServer, AWholeLessonEndsInTheRightProgressRecordOnTheServer) {
    TalkingScreen talk;
    openTheFarm(talk);
    talk.clock->ms += 2000;
    talk.say("yes"); // 2600 ms after the question
    talk.reach(kDog);
    talk.clock->ms += 900;
    talk.screen->showAnswer(0);
    talk.say("it is a dog"); // 1500 ms
    talk.reach(kBird);
    talk.clock->ms += 1200;
    talk.screen->selectAnswer(talk.cardOf("it is a bird"));
    talk.reach(kInvitation);

    const auto records = runTask(progress->list());
    ASSERT_EQ(records->items.size(), 1u);
    const Json saved = records->items[0]->toJson();
    EXPECT_EQ(records->items[0]->lessonId, *farm->id);
    const Json& questions = saved["questions"];
    EXPECT_EQ(questions[kCats]["answers"]["yes"]["timeToAnswerWithoutHelp"], 2600);
    EXPECT_TRUE(questions[kCats]["answers"]["yes"].value("timeToAnswerWithHelp", Json()).is_null());
    EXPECT_EQ(questions[kDog]["answers"]["it is a dog"]["timeToShowHelpPressed"], 900);
    EXPECT_EQ(questions[kDog]["answers"]["it is a dog"]["timeToAnswerWithHelp"], 1500);
    EXPECT_EQ(questions[kBird]["answers"]["it is a bird"]["timeToSelectPressed"], 1200);

    const int card = talk.cardOf("On the farm");
    ASSERT_GE(card, 0) << "the lesson is offered again";
    EXPECT_GT(talk.screen->answers()[card].toMap()["percent"].toInt(), 0);
}

// The server goes away before the lesson's last answer: its progress waits on
// this computer and the screen says so; once the server is back, the next
// screen sends it.
TEST_F(StudentModeAgainstServer, ProgressOfALessonEndedWhileTheServerWasAwayReachesItLater) {
    QTemporaryDir data;
    TalkingScreen talk;
    talk.outbox = std::make_shared<ProgressOutbox>(data.path());
    openTheFarm(talk);
    talk.say("yes");
    talk.reach(kDog);
    talk.say("it is a dog");
    talk.reach(kBird);
    server.stop();
    talk.say("it is a bird");
    talk.reach(kInvitation);
    EXPECT_EQ(talk.screen->unsentProgressNotice(),
              "Progress not saved yet: kept on this computer and sent when the server is reachable.");
    talk.screen.reset();

    server.start();
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
    talk.outbox = std::make_shared<ProgressOutbox>(data.path());
    talk.open(lessons, progress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return talk.outbox->empty(); }, 10000));
    const auto records = runTask(progress->list());
    ASSERT_EQ(records->items.size(), 1u);
    EXPECT_EQ(records->items[0]->lessonId, *farm->id);
    EXPECT_EQ(records->items[0]->toJson()["questions"][kBird]["answers"]["it is a bird"]["timeToAnswerWithoutHelp"], 600);
}

namespace {

std::vector<std::string> idsOf(std::span<const PracticeEvent> events) {
    std::vector<std::string> ids;
    for (const PracticeEvent& event : events)
        ids.push_back(event.eventId);
    return ids;
}

} // namespace

// The server goes away during a lesson: the practice of its questions waits on
// this computer, still there when the app starts again, and reaches the server
// with the next refresh. Sent again, as after a lost acknowledgement, it is
// still there once.
TEST_F(StudentModeAgainstServer, PracticeRecordedWhileTheServerWasAwaySurvivesARestartAndIsKeptOnce) {
    QTemporaryDir data;
    const auto practiceBackend = std::make_shared<PracticeRestRepo>(learner->client);
    std::vector<std::string> recordedIds;
    {
        TalkingScreen talk;
        auto history = std::make_shared<PracticeHistory>(practiceBackend, std::make_shared<PracticeOutbox>(data.path()));
        talk.practice = history;
        openTheFarm(talk);
        server.stop();
        talk.say("yes");
        talk.reach(kDog);
        talk.screen->showAnswer(0);
        talk.say("it is a dog");
        talk.reach(kBird);
        talk.clock->ms += 1200;
        talk.screen->selectAnswer(talk.cardOf("it is a bird"));
        talk.reach(kInvitation);
        talk.screen.reset();
        talk.practice.reset();
        recordedIds = idsOf(history->events());
        const std::weak_ptr<PracticeHistory> closed = history;
        history.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed.expired(); }, 10000)) << "its failed sends have ended";
    }
    ASSERT_EQ(recordedIds.size(), 3u);
    QTemporaryDir lostAcknowledgement;
    for (const QString& name : QDir(data.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(data.filePath(name), lostAcknowledgement.filePath(name)));

    server.start();
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
    const auto unsent = std::make_shared<PracticeOutbox>(data.path());
    const auto restarted = std::make_shared<PracticeHistory>(practiceBackend, unsent);
    EXPECT_EQ(idsOf(restarted->events()), recordedIds);
    runTask(restarted->refresh());
    EXPECT_TRUE(unsent->empty());
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(idsOf(restarted->events()), recordedIds) << "listed and unsent events merged without duplicates";

    const auto resent = std::make_shared<PracticeHistory>(
        practiceBackend, std::make_shared<PracticeOutbox>(lostAcknowledgement.path()));
    runTask(resent->refresh());
    const std::vector<PracticeEvent> stored = runTask(practiceBackend->list(PracticeMoment{}));
    EXPECT_EQ(idsOf(stored), recordedIds);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].way, AnswerWay::VoiceUnaided);
    EXPECT_EQ(stored[1].way, AnswerWay::VoiceAfterReveal);
    EXPECT_EQ(stored[2].way, AnswerWay::SelectedByHand);
    EXPECT_EQ(stored[2].answerKey, "it is a bird");
    EXPECT_EQ(stored[2].lessonId, *farm->id);
}

// With the server there, each finished question reaches it as it is recorded,
// and a refresh lists it back once.
TEST_F(StudentModeAgainstServer, PracticeReachesTheServerAsTheLearnerAnswers) {
    QTemporaryDir data;
    const auto practiceBackend = std::make_shared<PracticeRestRepo>(learner->client);
    const auto unsent = std::make_shared<PracticeOutbox>(data.path());
    const auto history = std::make_shared<PracticeHistory>(practiceBackend, unsent);
    TalkingScreen talk;
    talk.practice = history;
    openTheFarm(talk);
    talk.clock->ms += 1000;
    talk.say("no");
    talk.reach(kDog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unsent->empty(); }, 10000));
    const std::vector<PracticeEvent> stored = runTask(practiceBackend->list(PracticeMoment{}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].eventId, history->events()[0].eventId);
    EXPECT_EQ(stored[0].questionKey, kCats);
    EXPECT_EQ(stored[0].answerKey, "no");
    EXPECT_EQ(stored[0].timeToAnswerWithoutHelp, 1600);
    runTask(history->refresh());
    EXPECT_EQ(history->events().size(), 1u);
}
