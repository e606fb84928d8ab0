#include "Interactive/TalkingScreen.h"
#include "TalkStateMachine/TalkFakes.h"
#include "OvASR/ModelDownload.h"
#include "OvASR/ModelLocations.h"
#include "OvASR/ModelNotInstalled.h"
#include "support/ApplicationStates.h"
#include "support/ModelArchiveFixture.h"
#include "support/TestHttpServer.h"
#include "Review/PracticeGrader.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

constexpr auto kCats = "Do you like cats?";
constexpr auto kDog = "Is it a dog?";
constexpr auto kInvitation = "Great! What do you want to talk about?";

LessonPtr animalsLesson() {
    return Lesson::fromJson(Json::parse(R"({"title":"Animals","description":"Zwierzęta","learningLang":"en",
        "knownLang":"pl","questions":[
        {"ask":{"learningLang":"Do you like cats?","knownLang":"Lubisz koty?"},
         "answers":[{"learningLang":["yes"],"knownLang":"tak"},
                    {"learningLang":["yes, please"],"knownLang":"tak, proszę"},
                    {"learningLang":["no"],"knownLang":"nie"}]},
        {"ask":{"learningLang":"Is it a dog?","knownLang":"Czy to pies?"},
         "answers":[{"learningLang":["it is a dog"],"knownLang":"to jest pies"}]}]})"));
}

class StudentScreen : public testing::Test, protected TalkingScreen {
protected:
    std::shared_ptr<FakeLessonRepository> lessons = std::make_shared<FakeLessonRepository>();
    std::shared_ptr<FakeProgressRepo> progress = std::make_shared<FakeProgressRepo>();

    void SetUp() override { lessons->lessons = {animalsLesson()}; }

    void open() { TalkingScreen::open(lessons, progress); }

    void reachQuestion() {
        open();
        finishSpeaking();
        say("Good morning!");
        reach("How are you?");
        say("Thank you, I'm good.");
        reach(kInvitation);
        say("Animals");
        reach(kCats);
    }

    /// From the first question to the lesson's end: "yes" said, "it is a dog" picked by hand.
    void answerTheLesson() {
        say("yes");
        reach(kDog);
        screen->showAnswer(0);
        screen->selectAnswer(0);
        reach(kInvitation);
    }

    Json timesOf(const std::string& question, const std::string& answer) const {
        return screen->talkStateMachine().lessonSelectionState->currentProgress->toJson()["questions"][question]["answers"]
                                                                                         [answer];
    }
};

TEST_F(StudentScreen, GreetsShowsTheGreetingAnswerAndListensAfterSpeaking) {
    open();
    EXPECT_EQ(screen->sentenceLearning(), "Good morning.");
    EXPECT_EQ(screen->sentenceKnown(), "Dzień dobry.");
    ASSERT_EQ(screen->answers().size(), 1);
    const auto card = screen->answers()[0].toMap();
    EXPECT_EQ(card["learning"], "Good morning.");
    EXPECT_TRUE(card["revealed"].toBool());
    EXPECT_FALSE(card["percent"].isValid());
    EXPECT_FALSE(card["points"].isValid());
    EXPECT_FALSE(screen->busyLayerShown());
    EXPECT_TRUE(screen->canRepeatQuestion());
    finishSpeaking();
    EXPECT_TRUE(screen->answerButtonsEnabled());
}

TEST_F(StudentScreen, ARecognisedTextThatMatchesNothingStaysInTheBoxAndListeningGoesOn) {
    open();
    finishSpeaking();
    QSignalSpy sentence(screen.get(), &InteractiveTalkWidgetController::sentenceChanged);
    say("Hello There");
    EXPECT_EQ(screen->recognizedText(), "hello there");
    EXPECT_EQ(speechState(), MouthAndEarsState::Listening);
    EXPECT_EQ(sentence.count(), 0);
}

TEST_F(StudentScreen, ANearMissShowsTheExpectedWordsMarkedAndAcceptsNothing) {
    reachQuestion();
    say("yes");
    reach(kDog);
    QSignalSpy nearMissChanged(screen.get(), &InteractiveTalkWidgetController::nearMissChanged);
    QSignalSpy sentence(screen.get(), &InteractiveTalkWidgetController::sentenceChanged);
    // Read one event-loop turn after the recognised text reached the box.
    QVariantMap nearMissNextTurn;
    QObject::connect(screen.get(), &InteractiveTalkWidgetController::recognizedTextChanged, screen.get(), [&] {
        QMetaObject::invokeMethod(screen.get(), [&] { nearMissNextTurn = screen->nearMiss(); }, Qt::QueuedConnection);
    });
    say("It is a dock");
    EXPECT_EQ(screen->recognizedText(), "it is a dock");
    const QVariantMap nearMiss = screen->nearMiss();
    EXPECT_EQ(nearMissNextTurn, nearMiss) << "shown in the same turn as the recognised text";
    EXPECT_EQ(nearMiss["heard"], "It is a dock");
    EXPECT_EQ(nearMiss["spoken"], "Almost: it is a dog — you said It is a dock; different: dog (you said dock)");
    QStringList marked;
    for (const auto& word : nearMiss["words"].toList())
        marked << word.toMap()["text"].toString() + ":" + word.toMap()["mark"].toString();
    EXPECT_EQ(marked, (QStringList{"it:same", "is:same", "a:same", "dog:different"}));
    EXPECT_EQ(nearMissChanged.count(), 1);
    EXPECT_EQ(speechState(), MouthAndEarsState::Listening) << "nothing accepted";
    EXPECT_TRUE(screen->answerButtonsEnabled());
    EXPECT_TRUE(timesOf(kDog, "it is a dog")["timeToAnswerWithoutHelp"].is_null());
    EXPECT_EQ(sentence.count(), 0);
}

TEST_F(StudentScreen, ANearMissStaysUntilTheNextRecognitionOrQuestion) {
    reachQuestion();
    say("yes");
    reach(kDog);
    say("is it a dog");
    const auto swapped = screen->nearMiss()["words"].toList();
    ASSERT_EQ(swapped.size(), 4);
    EXPECT_EQ(swapped[0].toMap()["mark"], "different");
    EXPECT_EQ(swapped[1].toMap()["mark"], "different");
    say("what");
    EXPECT_TRUE(screen->nearMiss().isEmpty()) << "the next recognition takes it away";
    say("it is dog");
    EXPECT_EQ(screen->nearMiss()["words"].toList()[2].toMap()["mark"], "missing");
    screen->repeatQuestion();
    EXPECT_TRUE(screen->nearMiss().isEmpty()) << "the question said again takes it away";
    reach(kDog);
    say("it is a dok");
    EXPECT_FALSE(screen->nearMiss().isEmpty());
    say("it is a dog");
    EXPECT_TRUE(screen->nearMiss().isEmpty()) << "an accepted answer shows none";
    reach(kInvitation);
}

TEST_F(StudentScreen, ATextFarFromEveryAnswerShowsNoNearMiss) {
    reachQuestion();
    QSignalSpy nearMissChanged(screen.get(), &InteractiveTalkWidgetController::nearMissChanged);
    for (const auto* heard : {"I don't know", "cats", "", "yeah"})
        say(heard);
    EXPECT_EQ(nearMissChanged.count(), 0);
    EXPECT_TRUE(screen->nearMiss().isEmpty());
}

TEST_F(StudentScreen, SpokenAnswersInTheGreetingAndSelectionStartTheBalloonButRecordNoTiming) {
    open();
    finishSpeaking();
    say("Good morning!");
    EXPECT_TRUE(screen->balloon()->shown());
    EXPECT_FALSE(screen->answerButtonsEnabled()); // highlighted
    EXPECT_TRUE(screen->answers()[0].toMap()["selected"].toBool());
    reach("How are you?");
    EXPECT_FALSE(screen->balloon()->shown()); // stopped at the switch
    say("Thank you, I'm good.");
    reach(kInvitation);
    const auto lessonCard = screen->answers()[0].toMap();
    EXPECT_EQ(lessonCard["learning"], "Animals");
    EXPECT_EQ(lessonCard["percent"], 0);
    say("animals");
    EXPECT_TRUE(screen->balloon()->shown());
    reach(kCats);
    for (const auto* answer : {"yes", "yes, please", "no"})
        EXPECT_TRUE(timesOf(kCats, answer)["timeToAnswerWithoutHelp"].is_null()) << answer;
    EXPECT_TRUE(progress->savedJson.empty());
}

struct HelpCase {
    const char* name;
    const char* revealed; // the card shown before speaking, or none
    const char* field;    // where the spoken "no" is recorded
};

class HelpTable : public StudentScreen, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTable, ASpokenAnswerCountsAsHelpedOnlyWhenItsOwnCardWasShown) {
    reachQuestion();
    const auto& row = GetParam();
    clock->ms += 1000;
    if (row.revealed)
        screen->showAnswer(cardOf(row.revealed));
    clock->ms += 1400;
    say("No.");
    // say() moved the clock 600 ms on: 3000 ms in all since the question was started.
    const auto times = timesOf(kCats, "no");
    EXPECT_EQ(times[row.field], 3000);
    const char* other = std::string(row.field) == "timeToAnswerWithHelp" ? "timeToAnswerWithoutHelp" : "timeToAnswerWithHelp";
    EXPECT_TRUE(times[other].is_null());
    if (row.revealed) {
        EXPECT_EQ(timesOf(kCats, row.revealed)["timeToShowHelpPressed"], 1000);
    }
    EXPECT_TRUE(screen->balloon()->shown());
}

INSTANTIATE_TEST_SUITE_P(StudentScreen, HelpTable,
                         testing::Values(HelpCase{"NothingShown", nullptr, "timeToAnswerWithoutHelp"},
                                         HelpCase{"SameCardShown", "no", "timeToAnswerWithHelp"},
                                         HelpCase{"OtherCardShown", "yes", "timeToAnswerWithoutHelp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudentScreen, QuestionCardsHideTheirTextAndOfferStars) {
    reachQuestion();
    const auto cards = screen->answers();
    ASSERT_EQ(cards.size(), 3);
    // Equal points: the later answer of the lesson comes first.
    EXPECT_EQ(cards[0].toMap()["learning"], "no");
    for (const auto& card : cards) {
        EXPECT_FALSE(card.toMap()["revealed"].toBool());
        EXPECT_EQ(card.toMap()["points"], 2);
    }
    screen->showAnswer(cardOf("yes"));
    EXPECT_TRUE(screen->answers()[cardOf("yes")].toMap()["revealed"].toBool());
}

TEST_F(StudentScreen, RepeatQuestionHidesRevealedAnswersAndRestartsTheClock) {
    reachQuestion();
    screen->showAnswer(cardOf("no"));
    clock->ms += 5000;
    screen->repeatQuestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Speaking; }, 3000));
    EXPECT_EQ(lastSaid(), kCats);
    for (const auto& card : screen->answers())
        EXPECT_FALSE(card.toMap()["revealed"].toBool());
    finishSpeaking();
    clock->ms += 100;
    say("no");
    EXPECT_EQ(timesOf(kCats, "no")["timeToAnswerWithoutHelp"], 700);
    EXPECT_TRUE(timesOf(kCats, "no")["timeToAnswerWithHelp"].is_null());
}

TEST_F(StudentScreen, EveryButtonIsDisabledWhileAnAcceptedAnswerIsHighlighted) {
    reachQuestion();
    QSignalSpy enabled(screen.get(), &InteractiveTalkWidgetController::answerButtonsEnabledChanged);
    say("yes");
    EXPECT_FALSE(screen->answerButtonsEnabled());
    const auto before = screen->answers();
    screen->showAnswer(cardOf("no"));
    screen->selectAnswer(cardOf("no"));
    screen->sayAnswer(cardOf("no"));
    EXPECT_EQ(screen->answers(), before);
    EXPECT_TRUE(timesOf(kCats, "no")["timeToShowHelpPressed"].is_null());
    EXPECT_TRUE(timesOf(kCats, "no")["timeToSelectPressed"].is_null());
    reach(kDog);
    EXPECT_TRUE(screen->answerButtonsEnabled());
    EXPECT_GE(enabled.count(), 2);
}

// The learner repeats the question while "yes" is highlighted and then says "no":
// the first answer stands, and the conversation moves on once.
TEST_F(StudentScreen, RepeatQuestionWhileAnAnswerIsHighlightedLetsNoSecondAnswerIn) {
    timings.highlight = 500ms; // time to repeat and answer again before the switch
    reachQuestion();
    say("yes"); // 600 ms after the question
    screen->repeatQuestion();
    EXPECT_FALSE(screen->canRepeatQuestion());
    // The learner hears the question out if it is said again.
    if (QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Speaking; }, 400))
        finishSpeaking();
    say("no");
    reach(kDog);
    QTest::qWait(700); // a second switch would have come by now
    EXPECT_EQ(std::ranges::count(synthesizer->calls, std::string("speak ") + kDog), 1);
    EXPECT_EQ(screen->sentenceLearning(), kDog);
    EXPECT_TRUE(screen->canRepeatQuestion());
    EXPECT_EQ(timesOf(kCats, "yes")["timeToAnswerWithoutHelp"], 600);
    EXPECT_TRUE(timesOf(kCats, "no")["timeToAnswerWithoutHelp"].is_null());
}

TEST_F(StudentScreen, SelectingTheLongerAnswerByHandSelectsTheFirstItContains) {
    reachQuestion();
    clock->ms += 1500;
    screen->showAnswer(cardOf("yes, please"));
    screen->selectAnswer(cardOf("yes, please"));
    QTest::qWait(5);
    EXPECT_EQ(timesOf(kCats, "yes")["timeToSelectPressed"], 1500);
    EXPECT_TRUE(timesOf(kCats, "yes, please")["timeToSelectPressed"].is_null());
    EXPECT_TRUE(screen->answers()[cardOf("yes")].toMap()["selected"].toBool());
    EXPECT_FALSE(screen->balloon()->shown()); // no reward by hand
}

TEST_F(StudentScreen, SayTheAnswerRecordsItsTimeSpeaksItAndListensAgain) {
    reachQuestion();
    clock->ms += 800;
    screen->showAnswer(cardOf("yes"));
    screen->sayAnswer(cardOf("yes"));
    waitUntilSaid("yes");
    EXPECT_EQ(timesOf(kCats, "yes")["timeToSayPressed"], 800);
    finishSpeaking();
}

TEST_F(StudentScreen, AWholeLessonIsSavedAndTheLessonIsOfferedWithItsNewPercentage) {
    reachQuestion();
    clock->ms += 2000;
    say("yes, I do"); // 2600 ms
    reach(kDog);
    clock->ms += 900;
    screen->showAnswer(0);
    screen->selectAnswer(0);
    reach(kInvitation);
    ASSERT_EQ(progress->savedJson.size(), 1u);
    const auto saved = Json::parse(progress->savedJson[0]);
    EXPECT_EQ(saved["questions"][kCats]["answers"]["yes"]["timeToAnswerWithoutHelp"], 2600);
    EXPECT_EQ(saved["questions"][kDog]["answers"]["it is a dog"]["timeToSelectPressed"], 900);
    EXPECT_EQ(saved["questions"][kDog]["answers"]["it is a dog"]["timeToShowHelpPressed"], 900);
    EXPECT_EQ(screen->answers()[0].toMap()["learning"], "Animals");
}

TEST_F(StudentScreen, AFailedSaveShowsOneLineUntilTheProgressIsSent) {
    progress->saveFailure = "backend unreachable";
    reachQuestion();
    QSignalSpy notice(screen.get(), &InteractiveTalkWidgetController::unsentProgressNoticeChanged);
    EXPECT_EQ(screen->unsentProgressNotice(), "");
    answerTheLesson();
    EXPECT_EQ(screen->unsentProgressNotice(),
              "Progress not saved yet: kept on this computer and sent when the server is reachable.");
    EXPECT_EQ(notice.count(), 1);
    EXPECT_EQ(outbox->records().size(), 1u);

    progress->saveFailure.clear();
    screen->repeatQuestion(); // the list reloads, and what is kept goes first
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->unsentProgressNotice().isEmpty(); }, 3000));
    EXPECT_EQ(notice.count(), 2);
    EXPECT_EQ(progress->savedJson.size(), 1u);
    EXPECT_TRUE(outbox->empty());
}

TEST_F(StudentScreen, ProgressUnsentWhenTheScreenClosedIsSentByTheNextScreen) {
    QTemporaryDir data;
    outbox = std::make_shared<ProgressOutbox>(data.path());
    progress->saveFailure = "backend unreachable";
    reachQuestion();
    answerTheLesson();
    screen.reset(); // "Exit", sign-out or quitting
    outbox = std::make_shared<ProgressOutbox>(data.path()); // the next screen reads the disk
    progress->saveFailure.clear();
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->savedJson.size() == 1; }, 3000));
    const auto saved = Json::parse(progress->savedJson[0]);
    EXPECT_EQ(saved["questions"][kCats]["answers"]["yes"]["timeToAnswerWithoutHelp"], 600);
    EXPECT_TRUE(outbox->empty());
    EXPECT_EQ(screen->unsentProgressNotice(), "");
}

TEST_F(StudentScreen, ExitAsksFirstAndCancelLeavesEverythingAsItWas) {
    reachQuestion();
    QSignalSpy closed(screen.get(), &InteractiveTalkWidgetController::closeRequested);
    dialogs->answers = {false};
    screen->exit();
    QTest::qWait(20);
    EXPECT_EQ(dialogs->shown.back(), "confirm Exit?: Do you really want to exit student mode?");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(speechState(), MouthAndEarsState::Listening);
    EXPECT_EQ(screen->sentenceLearning(), kCats);

    dialogs->defaultAnswer = true;
    screen->exit();
    ASSERT_TRUE(closed.wait(3000));
    EXPECT_EQ(speechState(), MouthAndEarsState::Stopped);
    EXPECT_FALSE(recorder->running);
    screen.reset();
    EXPECT_TRUE(progress->savedJson.empty()); // leaving mid-lesson saves nothing
    EXPECT_EQ(keepAwake->releases, 1);
}

class LifecycleTable : public StudentScreen, public testing::WithParamInterface<LifecycleCase> {
protected:
    /// Back to the front as a desktop reports it: the window shown, then focused.
    void comeBack() {
        screen->applicationStateChanged(Qt::ApplicationInactive);
        screen->applicationStateChanged(Qt::ApplicationActive);
        ASSERT_TRUE(QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Listening; }, 3000));
    }
};

TEST_P(LifecycleTable, ListeningPausesOnlyInTheBackgroundAndGoesOnOnReturn) {
    const auto& row = GetParam();
    open();
    finishSpeaking();
    screen->applicationStateChanged(row.state);
    EXPECT_EQ(QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Stopped; }, 500), row.inBackground);
    EXPECT_EQ(recorder->running, !row.inBackground);
    comeBack();
    say("Good morning!");
    waitUntilSaid("How are you?");

    // A sentence ending there is followed by listening at once, or on return.
    screen->applicationStateChanged(row.state);
    synthesizer->completion();
    EXPECT_EQ(QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Listening; }, 300), !row.inBackground);
    comeBack();
    say("Thank you, I'm good.");
    waitUntilSaid(kInvitation);
}

INSTANTIATE_TEST_SUITE_P(StudentScreen, LifecycleTable, leavingTheFront(), lifecycleCaseName);

// The recogniser's worker dies during a question: the learner is told, a new
// recogniser is made when they want it, and the conversation goes on from the
// same question.
TEST_F(StudentScreen, AWorkerThatDiesIsReplacedWhenTheLearnerWantsAndTheQuestionStays) {
    reachQuestion();
    asr->alive = false;
    asr->answers.push_back(std::nullopt);
    const auto lost = asr;
    asr = std::make_shared<ScriptedAsr>(); // what the next creation gives
    dialogs->defaultAnswer = true;
    clock->ms += 600;
    recorder->listener.onChunk(QByteArray(3200, '\x01'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->shown.empty(); }, 3000));
    EXPECT_EQ(dialogs->shown[0], "confirm Speech recognition stopped: Exception: Worker died\n\nStart speech "
                                 "recognition again and go on from here? Answers can be chosen by hand meanwhile.");
    EXPECT_EQ(screen->sentenceLearning(), kCats);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asrCreations == 2; }, 3000));
    say("yes");
    reach(kDog);
    EXPECT_EQ(lost->answers.size(), 0u);
}

TEST_F(StudentScreen, NothingStartsBeforeTheNavigatorShowsTheScreen) {
    recorder->permission = false; // a start would fail and want a dialog
    screen = std::make_unique<InteractiveTalkWidgetController>(
        "en", "pl", InteractiveTalkServices{services(), lessons, progress, outbox, clock, dialogs, {}, QUrl(), keepAwake, timings, {}, practice});
    QTest::qWait(50);
    EXPECT_TRUE(synthesizer->calls.empty());
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(keepAwake->requests, 0);

    recorder->permission = true;
    screen->show(&view);
    waitUntilSaid("Good morning.");
}

TEST_F(StudentScreen, AFailedInitialisationIsShownAndClosesTheScreen) {
    recorder->permission = false;
    MouthAndEarsServices speech{synthesizer, recorder, [this] { return preferences; }, folders,
                                [this](std::string) -> QCoro::Task<std::shared_ptr<OvASRInterface>> {
                                    co_return std::shared_ptr<OvASRInterface>(asr);
                                },
                                clock, &withoutVoiceActivity};
    screen = std::make_unique<InteractiveTalkWidgetController>(
        "en", "pl", InteractiveTalkServices{speech, lessons, progress, outbox, clock, dialogs, {}, QUrl(), keepAwake, {}, {}, practice});
    QSignalSpy closed(screen.get(), &InteractiveTalkWidgetController::closeRequested);
    screen->show(&view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 3000));
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{
                                  "error Initialization problem: Exception: No permissions for recording. Please add "
                                  "recording permissions and retry."}));
    EXPECT_TRUE(screen->busyLayerShown());
}

namespace {

// The recogniser as the builder gives it: refused while the model is not in `folder`.
MouthAndEarsServices needingTheModelIn(MouthAndEarsServices speech, QString folder, std::shared_ptr<OvASRInterface> asr) {
    speech.createAsr = [folder, asr](std::string) -> QCoro::Task<std::shared_ptr<OvASRInterface>> {
        if (!ModelLocations::isComplete(folder))
            throw ModelNotInstalled("The speech recognition model is not installed: looked in " + folder.toStdString());
        co_return asr;
    };
    return speech;
}

} // namespace

TEST_F(StudentScreen, AMissingModelIsOfferedAndTheConversationStartsOnceItIsDownloaded) {
    QTemporaryDir data;
    const QString folder = data.filePath("models/sherpa-onnx-whisper-base");
    TestHttpServer server;
    serveWithRanges(server, makeTarBz2(tinyModelMembers()));
    dialogs->installModel = [&]() -> QCoro::Task<bool> {
        const auto download = std::make_shared<ModelDownload>(server.url("/model.tar.bz2"), folder);
        auto running = download->run();
        co_await running;
        co_return true;
    };
    screen = std::make_unique<InteractiveTalkWidgetController>(
        "en", "pl",
        InteractiveTalkServices{needingTheModelIn(services(), folder, asr), lessons, progress, outbox, clock, dialogs, {}, QUrl(),
                                keepAwake, {}, {}, practice});
    screen->show(&view);
    // A real download and unpacking come first: slow under the sanitizers on a busy machine.
    ASSERT_NO_FATAL_FAILURE(waitUntilSaid("Good morning.", 60000));
    EXPECT_EQ(dialogs->shown, std::vector<std::string>{"model offer"});
    EXPECT_TRUE(ModelLocations::isComplete(folder));
    finishSpeaking();
    say("Good morning!");
    reach("How are you?");
}

TEST_F(StudentScreen, ADeclinedModelOfferEndsLikeAnyFailedStart) {
    QTemporaryDir data;
    screen = std::make_unique<InteractiveTalkWidgetController>(
        "en", "pl",
        InteractiveTalkServices{needingTheModelIn(services(), data.path(), asr), lessons, progress, outbox, clock, dialogs, {},
                                QUrl(), keepAwake, {}, {}, practice});
    QSignalSpy closed(screen.get(), &InteractiveTalkWidgetController::closeRequested);
    screen->show(&view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 3000));
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"model offer", "error Initialization problem: Exception: The "
                                                                       "speech recognition model is not installed: "
                                                                       "looked in " + data.path().toStdString()}));
}

TEST_F(StudentScreen, AFailedLessonReloadIsShownAndTheInvitationIsStillSaid) {
    open();
    finishSpeaking();
    say("Good morning");
    reach("How are you?");
    lessons->failure = "backend down";
    say("Thank you, I'm good");
    waitUntilSaid(kInvitation);
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"error Error loading lessons: Error loading lessons: "
                                                        "Exception: backend down"}));
}

TEST_F(StudentScreen, KeepsTheDisplayAwakeSoonAfterOpeningAndLetsItSleepWhenClosed) {
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->requests == 1; }, 1000));
    EXPECT_EQ(keepAwake->releases, 0);
    screen.reset();
    EXPECT_EQ(keepAwake->releases, 1);
}

TEST_F(StudentScreen, SpeechCallbacksReachTheStatusViewWithoutRedrawingTheAnswers) {
    open();
    QSignalSpy answers(screen.get(), &InteractiveTalkWidgetController::answersChanged);
    recorder->amplitude(-20.0);
    EXPECT_DOUBLE_EQ(screen->status()->levelDb(), -20.0);
    EXPECT_EQ(screen->status()->state(), MouthAndEarsState::Speaking);
    finishSpeaking();
    EXPECT_EQ(screen->status()->state(), MouthAndEarsState::Listening);
    EXPECT_EQ(answers.count(), 0);
}

TEST_F(StudentScreen, SettingsOpenTheSpeechDialogForTheController) {
    open();
    screen->openSettings();
    QTest::qWait(5);
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"speech settings, 0 voices"}));
}

TEST(StudentScreenTimings, ThePausesOfTheConversation) {
    const InteractiveTalkTimings timings;
    EXPECT_EQ(timings.highlight, 2000ms);
    EXPECT_EQ(timings.beforeSentence, 500ms);
    EXPECT_EQ(timings.beforeKeepAwake, 500ms);
    EXPECT_EQ(timings.summary, 3000ms);
}

} // namespace

namespace {

struct WayCase {
    const char* name;
    /// What the learner does on the first question, the clock at its start.
    std::function<void(TalkingScreen&)> act;
    AnswerWay way;
    std::optional<std::string> answerKey;
    /// Every time field of the event, in the progress record's order, as JSON.
    const char* times;
    Grade grade;
};

class WayTable : public StudentScreen, public testing::WithParamInterface<WayCase> {};

// The quick budget of "Do you like cats?" with "yes" is 3000 + 80 × 20 = 4600 ms.
const std::vector<WayCase> kWays{
    {"SaidQuickly",
     [](TalkingScreen& talk) {
         talk.clock->ms += 1400;
         talk.say("yes"); // 2000 ms
     },
     AnswerWay::VoiceUnaided, "yes",
     R"({"timeToAnswerWithoutHelp":2000,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":null})",
     Grade::Easy},
    {"SaidSlowly",
     [](TalkingScreen& talk) {
         talk.clock->ms += 9000;
         talk.say("yes");
     },
     AnswerWay::VoiceUnaided, "yes",
     R"({"timeToAnswerWithoutHelp":9600,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":null})",
     Grade::Good},
    {"SaidAfterRevealingAndHearingIt",
     [](TalkingScreen& talk) {
         talk.clock->ms += 1000;
         talk.screen->showAnswer(talk.cardOf("no"));
         talk.clock->ms += 500;
         talk.screen->sayAnswer(talk.cardOf("no"));
         talk.reach("no");
         talk.say("no"); // 2100 ms
     },
     AnswerWay::VoiceAfterReveal, "no",
     R"({"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":2100,"timeToShowHelpPressed":1000,)"
     R"("timeToSayPressed":1500,"timeToSelectPressed":null})",
     Grade::Hard},
    {"SaidAfterRevealingThoughARepeatHidItAgain",
     [](TalkingScreen& talk) {
         talk.clock->ms += 1000;
         talk.screen->showAnswer(talk.cardOf("no"));
         talk.screen->repeatQuestion(); // the question's clock starts again
         talk.reach(kCats);
         talk.say("no"); // 600 ms after the repeat
     },
     AnswerWay::VoiceAfterReveal, "no",
     R"({"timeToAnswerWithoutHelp":600,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":1000,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":null})",
     Grade::Hard},
    {"SaidWithoutHelpAfterRevealingAnotherCard",
     [](TalkingScreen& talk) {
         talk.clock->ms += 1000;
         talk.screen->showAnswer(talk.cardOf("yes"));
         talk.say("no");
     },
     AnswerWay::VoiceUnaided, "no",
     R"({"timeToAnswerWithoutHelp":1600,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":null})",
     Grade::Easy},
    {"SelectedByHand",
     [](TalkingScreen& talk) {
         talk.clock->ms += 700;
         talk.screen->showAnswer(talk.cardOf("no"));
         talk.clock->ms += 500;
         talk.screen->selectAnswer(talk.cardOf("no"));
     },
     AnswerWay::SelectedByHand, "no",
     R"({"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":700,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":1200})",
     Grade::Again},
    {"ScreenLeftWithoutAnswering",
     [](TalkingScreen& talk) {
         talk.clock->ms += 800;
         talk.screen->showAnswer(talk.cardOf("yes"));
         talk.clock->ms += 3000;
         talk.screen.reset();
     },
     AnswerWay::Skipped, std::nullopt,
     R"({"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":800,)"
     R"("timeToSayPressed":null,"timeToSelectPressed":null})",
     Grade::Again},
};

Json timesIn(const PracticeEvent& event) {
    const auto time = [](const std::optional<std::int64_t>& value) { return optionalToJson(value); };
    return Json{{"timeToAnswerWithoutHelp", time(event.timeToAnswerWithoutHelp)},
                {"timeToAnswerWithHelp", time(event.timeToAnswerWithHelp)},
                {"timeToShowHelpPressed", time(event.timeToShowHelpPressed)},
                {"timeToSayPressed", time(event.timeToSayPressed)},
                {"timeToSelectPressed", time(event.timeToSelectPressed)}};
}

} // namespace

TEST_P(WayTable, FinishingTheQuestionRecordsOneEventOfItsWayWithItsTimesAndGrade) {
    const WayCase& row = GetParam();
    reachQuestion();
    EXPECT_TRUE(recordedPractice->recorded.empty()) << "the greeting and the lesson choice are no practice";
    row.act(*this);
    const qint64 finishedMs = clock->ms;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recordedPractice->recorded.empty(); }, 3000));
    ASSERT_EQ(recordedPractice->recorded.size(), 1u);
    const PracticeEvent& event = recordedPractice->recorded[0];
    EXPECT_EQ(event.lessonId, animalsLesson()->makeUniqueId());
    EXPECT_EQ(event.questionKey, kCats);
    EXPECT_EQ(event.answerKey, row.answerKey);
    EXPECT_EQ(event.way, row.way) << toString(event.way);
    EXPECT_EQ(timesIn(event), Json::parse(row.times));
    EXPECT_EQ(event.moment.time_since_epoch().count(), finishedMs);
    EXPECT_EQ(event.learningLang, "en");
    EXPECT_EQ(event.knownLang, "pl");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(QString::fromStdString(event.eventId))
                    .hasMatch())
        << event.eventId;
    EXPECT_EQ(PracticeGrader().gradeOf(event), row.grade);
}

INSTANTIATE_TEST_SUITE_P(StudentScreen, WayTable, testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The progress record keeps the last time of every action for good; an event
// holds only what the learner did on this visit of the question.
TEST_F(StudentScreen, EachQuestionOfEveryRoundGivesOneEventWithThatRoundsTimesOnly) {
    reachQuestion();
    clock->ms += 1000;
    screen->showAnswer(cardOf("no"));
    say("no");
    reach(kDog);
    say("it is a dog");
    reach(kInvitation);
    say("Animals");
    reach(kCats);
    clock->ms += 400;
    say("no");
    reach(kDog);
    ASSERT_EQ(recordedPractice->recorded.size(), 3u);
    EXPECT_EQ(recordedPractice->recorded[0].way, AnswerWay::VoiceAfterReveal);
    EXPECT_EQ(recordedPractice->recorded[1].questionKey, kDog);
    EXPECT_EQ(recordedPractice->recorded[1].answerKey, "it is a dog");
    EXPECT_EQ(recordedPractice->recorded[2].questionKey, kCats);
    EXPECT_EQ(recordedPractice->recorded[2].way, AnswerWay::VoiceUnaided);
    EXPECT_EQ(timesIn(recordedPractice->recorded[2]),
              Json::parse(R"({"timeToAnswerWithoutHelp":1000,"timeToAnswerWithHelp":null,"timeToShowHelpPressed":null,)"
                          R"("timeToSayPressed":null,"timeToSelectPressed":null})"));
    const std::set<std::string> ids{recordedPractice->recorded[0].eventId, recordedPractice->recorded[1].eventId, recordedPractice->recorded[2].eventId};
    EXPECT_EQ(ids.size(), 3u);

    screen.reset();
    ASSERT_EQ(recordedPractice->recorded.size(), 4u) << "the question on screen when it closed was left unanswered";
    EXPECT_EQ(recordedPractice->recorded[3].questionKey, kDog);
    EXPECT_EQ(recordedPractice->recorded[3].way, AnswerWay::Skipped);
}
