/*
 * Checks that practice recorded on one computer reaches another through the server. The fixture
 * starts the server, signs in a learner, and creates a three-question Spanish lesson through the
 * app's lesson repository. The test records two answers through a PracticeHistory with its own
 * outbox folder and waits for the outbox to drain. It then builds a fresh history on a second
 * folder and lets the progress screen controller refresh it from the server before reading the day
 * and lesson summaries.
 */
#include "ServerLessons.h"
#include "ServerProcess.h"
#include "Shell/ProgressScreenController.h"
#include "crudl/LessonCrud.h"
#include "crudl/PracticeHistory.h"
#include "crudl/PracticeRestRepo.h"
#include "support/FakeScreenDialogs.h"
#include "support/PracticeHistoryFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace orvalo;
using namespace orvalo::test;

namespace {

/// A signed-in learner on a real orvalo-server holding a lesson of theirs.
class ProgressAgainstServer : public testing::Test {
protected:
    // Health comes first, then sign-in, then lesson creation; learner is optional so
    // SignedInClient is built only once the server answers.
    void SetUp() override {
        ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
        learner.emplace(server, network, "learner@example.com");
        lessons = serverLessons(learner->client);
        auto office = spanishLessons({"En la oficina"}, 3).front();
        // Clearing the id makes createItem store the lesson as new and return it with the server's
        // id.
        office->id.reset();
        lesson = runTask(lessons->createItem(office));
        backend = std::make_shared<PracticeRestRepo>(learner->client);
    }

    QNetworkAccessManager network;
    RunningServer server;
    std::optional<SignedInClient> learner;
    std::shared_ptr<LessonCrud> lessons;
    LessonPtr lesson;
    std::shared_ptr<PracticeRestRepo> backend;
};

} // namespace

// Practice recorded on one computer shows on another's progress screen: the
// screen brings the history up to date from the server before it draws.
TEST_F(ProgressAgainstServer, TheScreenShowsThePracticeTheServerKeeps) {
    const QDateTime now = QDateTime::currentDateTime();
    QTemporaryDir firstComputer;
    const auto unsent = std::make_shared<PracticeOutbox>(firstComputer.path());
    const auto recording = std::make_shared<PracticeHistory>(backend, unsent);
    // Two answers taking 3000 and 6000 ms give the median of 4.5 s checked below, one unaided and
    // one chosen by hand.
    recording->record(SmallProgressHistory::answer(*lesson, 0, AnswerWay::VoiceUnaided, now.addSecs(-120), 3000));
    recording->record(SmallProgressHistory::answer(*lesson, 1, AnswerWay::SelectedByHand, now.addSecs(-60), 6000));
    // An empty outbox means both answers reached the server before the second computer looks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unsent->empty(); }, 10000));

    QTemporaryDir secondComputer;
    const auto history =
        std::make_shared<PracticeHistory>(backend, std::make_shared<PracticeOutbox>(secondComputer.path()));
    // The second history starts empty, so anything the screen shows must come from the server.
    ASSERT_TRUE(history->events().empty());
    ProgressScreenController controller(
        "es", "en",
        ProgressScreenController::Services{history, lessons, std::make_shared<FixedClock>(now),
                                           std::make_shared<FakeScreenDialogs>(),
                                           [history] { return history->refresh(); }});
    controller.show(nullptr);
    // The screen has drawn once its day list is non-empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.days().isEmpty(); }, 10000));

    EXPECT_EQ(controller.problem(), QString());
    const QVariantMap today = controller.days().last().toMap();
    EXPECT_EQ(today.value("total").toInt(), 2);
    EXPECT_EQ(today.value("unaided").toInt(), 1);
    EXPECT_EQ(today.value("byHand").toInt(), 1);
    EXPECT_EQ(today.value("medianSeconds").toDouble(), 4.5);
    EXPECT_EQ(controller.streakDays(), 1);
    QVariantMap office;
    for (const QVariant& shown : controller.lessons())
        if (shown.toMap().value("title") == QStringLiteral("En la oficina"))
            office = shown.toMap();
    // The question count matches the three questions the fixture's lesson was built with.
    EXPECT_EQ(office.value("questionCount").toInt(), 3);
    EXPECT_EQ(office.value("completionPercent").toInt(), 33);
}
