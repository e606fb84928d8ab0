#include "Interactive/TalkingScreen.h"
#include "ServerProcess.h"
#include "crudl/LessonCrud.h"
#include "crudl/ProgressRestRepo.h"
#include "platform/DirectoryAssetBundle.h"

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
        lessons = std::make_shared<LessonCrud>(learner->client, std::make_shared<BuildAppVersion>(),
                                               std::make_shared<DirectoryAssetBundle>(QString(ORVALO_SOURCE_DIR)));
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
