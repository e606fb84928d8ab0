/*
 * Runs a whole conversation through TalkStateMachine against a local TestHttpServer that plays the
 * backend. LessonCrud and ProgressRestRepo share one RestClient aimed at that server, so lessons
 * are read from it and progress is saved to it, while MorningClock fixes the time. say() reloads
 * the current state's answers, matches the typed text, reports the timing to question states and
 * moves to the next state. The test checks the saved progress record and then the percentage that
 * the next lesson offer reads from it.
 */
#include "TalkStateMachine/QuestionTalkState.h"
#include "TalkStateMachine/TalkStateMachine.h"
#include "crudl/LessonCrud.h"
#include "crudl/ProgressRestRepo.h"
#include "platform/DirectoryAssetBundle.h"
#include "TalkStateMachine/TalkFakes.h"
#include "support/FixedCredentials.h"
#include "support/RunTask.h"
#include "support/TestHttpServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

class MorningClock : public Clock {
public:
    // The time never changes, so any timing or due logic during the run sees one fixed moment.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 16), QTime(9, 30)); }
};

/// The backend's lesson and progress endpoints, holding one lesson and what is saved.
class LessonBackend {
public:
    LessonBackend() {
        server.setHandler([this](const TestHttpServer::Request& request) -> TestHttpServer::Reply {
            // One lesson with two questions; the first question has two answers with alternative
            // phrasings.
            if (request.path() == "/ov-main/lesson")
                return {200, R"({"items":[{"id":"colours-1","version":3,"title":"Colours","description":"Kolory",
                    "learningLang":"en","knownLang":"pl","questions":[
                    {"ask":{"learningLang":"What colour is the sky?","knownLang":"Jakiego koloru jest niebo?"},
                     "answers":[{"learningLang":["It is blue","blue"],"knownLang":"Jest niebieskie"},
                                {"learningLang":["It is grey","grey"],"knownLang":"Jest szare"}]},
                    {"ask":{"learningLang":"And the grass?","knownLang":"A trawa?"},
                     "answers":[{"learningLang":["green"],"knownLang":"Zielona"}]}]}],"canCreateItems":true})",
                        {{"ov-version", "0.5.14"}}};
            // Lists whatever the save endpoint has stored, so a later reload sees the saved
            // progress.
            if (request.path() == "/ov-main/progress/list")
                return {200, QByteArray::fromStdString(Json{{"items", saved}}.dump())};
            if (request.path() == "/ov-main/progress/save") {
                Json record = Json::parse(request.body.toStdString());
                // Stamps an owner and a version equal to the new count (1 for the first save) and
                // returns the stored record.
                record["owner"] = "sub-1";
                record["version"] = saved.size() + 1;
                saved.push_back(record);
                return {200, QByteArray::fromStdString(record.dump())};
            }
            return {404, "no such path"};
        });
    }

    TestHttpServer server;
    Json saved = Json::array();
};

} // namespace

TEST(TalkEndToEnd, AWholeLessonOnTypedSentencesThroughTheBackend) {
    LessonBackend backend;
    QNetworkAccessManager network;
    // FixedCredentials supply the RestClient's credentials, so no real account is needed.
    auto client = std::make_shared<RestClient>(backend.server.url("/ov-main"), "eu-west-1",
                                               std::make_shared<FixedCredentials>(), network);
    auto lessonCrud = std::make_shared<LessonCrud>(client, std::make_shared<BuildAppVersion>(),
                                                   std::make_shared<DirectoryAssetBundle>(QString(ORVALO_SOURCE_DIR)));
    const MorningClock clock;
    TalkStateMachine machine("en", "pl", clock, lessonCrud, std::make_shared<ProgressRestRepo>(client),
                             temporaryOutbox());

    const auto say = [&](const std::string& text, AnswerEvent event = AnswerEvent::AnswerFromAsrWithoutHelp) {
        // Answers are reloaded first so that the match uses the current state's answers.
        runTask(machine.currentState()->reloadAnswers());
        const auto [answer, next] = machine.getNextStateFromAnswer(text);
        ASSERT_TRUE(next) << "no answer in \"" << text << "\" to \"" << machine.currentState()->sentence.learningLang << "\"";
        // Only question states get an answer event; the greeting and the lesson choice do not.
        if (auto* question = dynamic_cast<QuestionTalkState*>(machine.currentState().get()))
            question->reportAnswerEvent(*answer, 2500, event);
        runTask(machine.setNextState(next));
    };
    say("Good morning!");
    say("Thank you, I'm good.");
    // Two greeting exchanges lead to the lesson choice.
    ASSERT_EQ(machine.currentState(), machine.lessonSelectionState);
    say("Let's talk about colours");
    EXPECT_EQ(machine.currentState()->sentence.learningLang, "What colour is the sky?");
    // "grey" inside the sentence matches the second answer, reported as answered with help.
    say("I think it is grey", AnswerEvent::AnswerFromAsrWithHelp);
    say("Green!");
    ASSERT_EQ(machine.currentState(), machine.lessonSelectionState);

    // One save, made when the lesson ended and control returned to the lesson choice.
    ASSERT_EQ(backend.saved.size(), 1u);
    const auto& record = backend.saved[0];
    EXPECT_EQ(record["lessonId"], "colours-1");
    EXPECT_EQ(record["questions"]["What colour is the sky?"]["answers"]["It is grey"]["timeToAnswerWithHelp"], 2500);
    // The answer that was not given stays null in the record.
    EXPECT_TRUE(record["questions"]["What colour is the sky?"]["answers"]["It is blue"]["timeToAnswerWithHelp"].is_null());
    EXPECT_EQ(record["questions"]["And the grass?"]["answers"]["green"]["timeToAnswerWithoutHelp"], 2500);

    // The next offer ranks the lesson by the progress the backend now holds: 3 of 6 points.
    runTask(machine.lessonSelectionState->reloadAnswers());
    // Answers are reloaded, so the percentages come from the record the backend now lists.
    const auto percents = machine.lessonSelectionState->getAnswerProgressPercent();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 50);
}
