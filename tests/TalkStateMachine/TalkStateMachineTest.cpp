/*
 * Tests a conversation state machine from start to finish: the time-of-day greeting, the "how are
 * you" exchange, the lesson choice ranked by progress, question states that record answer events,
 * and progress saving, including failed saves parked in an on-disk outbox. Each test builds a Talk
 * fixture that owns fake lesson and progress repositories, a temporary data folder with an outbox
 * over it, and a log of hook calls. Talk::start builds the machine and runs the selection state's
 * reload to completion, so lessons, progress and any unsent outbox records are handled before a
 * test looks. Tests then drive the machine by calling getNextStateFromAnswer, which only looks
 * ahead, and then setNextState, which switches state and runs the exit and enter hooks.
 */
#include "TalkFakes.h"
#include "LessonModel/ProgressOperations.h"
#include "TalkStateMachine/BasicTalkState.h"
#include "TalkStateMachine/QuestionTalkState.h"
#include "TalkStateMachine/TalkStateMachine.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QDir>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Builds a lesson whose description is "opis". Each question's ask gets the given learning text
// and "?" as its known text. Each answer variant becomes an Answer with a single learning entry
// and the known text "tr". The default en/pl pair matches Talk::start's defaults, so the lesson is
// offered unless a language is changed.
LessonPtr lesson(std::string title, std::string learning = "en", std::string known = "pl",
                 std::vector<std::pair<std::string, std::vector<std::string>>> questions = {}) {
    auto made = std::make_shared<Lesson>();
    made->title = std::move(title);
    made->description = "opis";
    made->learningLang = std::move(learning);
    made->knownLang = std::move(known);
    for (auto& [ask, answers] : questions) {
        auto question = std::make_shared<Question>();
        question->ask->learningLang = ask;
        question->ask->knownLang = "?";
        for (auto& variant : answers) {
            auto answer = std::make_shared<Answer>();
            answer->learningLang = {variant};
            answer->knownLang = "tr";
            question->answers.push_back(answer);
        }
        made->questions.push_back(question);
    }
    return made;
}

// A record for `made` where the first `withoutHelp` of `answerCount` answers were said without help.
LessonProgressStatusPtr progressOf(const Lesson& made, int answerCount, int withoutHelp,
                                   std::optional<std::int64_t> version = std::nullopt) {
    // Every answer goes under the single question key "q" with keys "a0", "a1" and so on, so the
    // keys need not match the lesson's own questions. For example, progressOf(forty, 5, 2) reads
    // as 40% in the ranking test.
    auto status = std::make_shared<LessonProgressStatus>();
    // The selection state keys its progressByLessonId map by this id, which is how it ties the
    // record to the lesson.
    status->lessonId = made.makeUniqueId();
    status->version = version;
    auto question = std::make_shared<LessonProgressQuestion>();
    for (int i = 0; i < answerCount; ++i) {
        auto answer = std::make_shared<LessonProgressAnswer>();
        if (i < withoutHelp)
            answer->timeToAnswerWithoutHelp = 100;
        question->answers["a" + std::to_string(i)] = answer;
    }
    status->questions["q"] = question;
    return status;
}

// Owns everything the machine is given, so one Talk must outlive the machines it starts.
struct Talk {
    std::shared_ptr<FakeLessonRepository> lessons = std::make_shared<FakeLessonRepository>();
    std::shared_ptr<FakeProgressRepo> progress = std::make_shared<FakeProgressRepo>();
    /// Where the outbox keeps its files, as the app's data folder would.
    QTemporaryDir data;
    // Members initialise in declaration order, so data is already created when its path is read
    // here.
    std::shared_ptr<ProgressOutbox> outbox = std::make_shared<ProgressOutbox>(data.path());
    // Filled by the lesson start and finish hooks and by tests that replace a state's onEnter or
    // onExit, so tests can check both which hooks ran and their order.
    std::vector<std::string> hookCalls;

    // The hook lambdas capture this, so the machine must not outlive its Talk.
    std::unique_ptr<TalkStateMachine> start(std::string learningLang = "en", QTime time = QTime(9, 0),
                                            std::string knownLang = "pl") {
        // Fixes the time the machine reads to choose its opening greeting.
        const FixedClock clock(time);
        auto machine = std::make_unique<TalkStateMachine>(
            std::move(learningLang), std::move(knownLang), clock, lessons, progress, outbox,
            [this]() -> QCoro::Task<> { return record("lesson started"); },
            [this]() -> QCoro::Task<> { return record("lesson finished"); });
        // The machine needs its lessons and progress loaded before use. Driving the reload here
        // also sends or drops any record already waiting in the outbox.
        orvalo::test::runTask(machine->lessonSelectionState->reloadAnswers());
        return machine;
    }

    // Never suspends, so running it completes at once and pushes the call name in order.
    QCoro::Task<> record(std::string call) {
        hookCalls.push_back(std::move(call));
        co_return;
    }
};

// Picks `picked`, says `said` to its one question without help 1500 ms in, and leaves the lesson.
void playOneQuestion(TalkStateMachine& machine, const LessonPtr& picked, const std::string& said) {
    // For a lesson with questions, buildTalkStateForLesson returns its first question state.
    // Switching to it runs the "lesson started" hook.
    orvalo::test::runTask(machine.setNextState(machine.lessonSelectionState->buildTalkStateForLesson(picked)));
    // A reference dynamic_cast throws std::bad_cast if the current state is not a question.
    auto& question = dynamic_cast<QuestionTalkState&>(*machine.currentState());
    // Only looks ahead; the switch happens at setNextState below.
    const auto [answer, next] = machine.getNextStateFromAnswer(said);
    ASSERT_TRUE(answer);
    // Must be reported while the question is still current, because leaving the lesson is what
    // saves the progress record.
    question.reportAnswerEvent(*answer, 1500, AnswerEvent::AnswerFromAsrWithoutHelp);
    // In a one-question lesson the next state is the selection state, so this ends the lesson: the
    // finish hook runs and a save is tried.
    orvalo::test::runTask(machine.setNextState(next));
}

// sortedAnswers and getAnswerProgressPercent() are parallel by index. A lesson is matched by the
// first learning entry of its answer, and -1 means no lesson of that title is offered.
int percentOf(const LessonSelectionTalkState& selection, const std::string& title) {
    for (std::size_t i = 0; i < selection.sortedAnswers.size(); ++i)
        if (selection.sortedAnswers[i]->learningLang.front() == title)
            return selection.getAnswerProgressPercent()[i];
    return -1;
}

// Titles in sortedAnswers order, which is the ranked order rather than load order.
std::vector<std::string> offeredTitles(const LessonSelectionTalkState& selection) {
    std::vector<std::string> titles;
    for (const auto& answer : selection.sortedAnswers)
        titles.push_back(answer->learningLang.front());
    return titles;
}

} // namespace

// Each case sits on one side of the 12:00 or 18:00 boundary. The Polish translation is the same
// for morning and afternoon.
TEST(TalkStateMachine, GreetsByTheHour) {
    struct Case {
        QTime time;
        std::string greeting;
        std::string translation;
    };
    const std::vector<Case> cases{{QTime(0, 0), "Good morning.", "Dzień dobry."},
                                  {QTime(11, 59), "Good morning.", "Dzień dobry."},
                                  {QTime(12, 0), "Good afternoon.", "Dzień dobry."},
                                  {QTime(17, 59), "Good afternoon.", "Dzień dobry."},
                                  {QTime(18, 0), "Good evening.", "Dobry wieczór."},
                                  {QTime(23, 59), "Good evening.", "Dobry wieczór."}};
    for (const auto& testCase : cases) {
        Talk talk;
        const auto machine = talk.start("en", testCase.time);
        EXPECT_EQ(machine->currentState()->sentence.learningLang, testCase.greeting);
        EXPECT_EQ(machine->currentState()->sentence.knownLang, testCase.translation);
        // Saying the greeting back matches an answer that carries the same translation.
        const auto [answer, next] = machine->getNextStateFromAnswer(testCase.greeting);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->knownLang, testCase.translation);
    }
}

TEST(TalkStateMachine, OpeningLeadsFromGreetingToLessonChoice) {
    Talk talk;
    const auto machine = talk.start("en", QTime(9, 0));
    const auto greeting = machine->currentState();

    // At 9:00 the evening greeting does not match, so there is no next state.
    EXPECT_EQ(machine->getNextStateFromAnswer("good evening").second, nullptr);
    // The same words in reverse order do not match, so word order counts.
    EXPECT_EQ(machine->getNextStateFromAnswer("morning good").first, nullptr);
    // Case, words around the phrase and punctuation do not stop a match.
    const auto [answer, howAreYou] = machine->getNextStateFromAnswer("Well, GOOD MORNING to you!");
    ASSERT_TRUE(howAreYou);
    // Looking ahead changes nothing: the same answer comes back and the current state stays the
    // greeting.
    EXPECT_EQ(machine->getNextStateFromAnswer("good morning").first, answer); // nothing changed
    EXPECT_EQ(machine->currentState(), greeting);
    EXPECT_EQ(howAreYou->sentence.learningLang, "How are you?");
    EXPECT_EQ(howAreYou->sentence.knownLang, "Jak się masz?");

    orvalo::test::runTask(machine->setNextState(howAreYou));
    // The reply matches even without an apostrophe or comma.
    const auto [imGood, selection] = machine->getNextStateFromAnswer("thank you im good");
    ASSERT_TRUE(imGood);
    EXPECT_EQ(imGood->knownLang, "Dziękuję, dobrze.");
    // The next state is the machine's own selection state object, compared by pointer.
    EXPECT_EQ(selection, machine->lessonSelectionState);
    EXPECT_EQ(selection->sentence.learningLang, "Great! What do you want to talk about?");
    EXPECT_EQ(selection->sentence.knownLang, "Świetnie, o czym chcesz porozmawiać?");
}

TEST(TalkStateMachine, OpeningTranslationsAreInTheKnownLanguage) {
    struct Case {
        std::string learning;
        std::string known;
        QTime time;
        std::vector<std::string> translations; // greeting, how are you, I'm good, what to talk about
    };
    const std::vector<Case> cases{
        {"es", "en", QTime(9, 0),
         {"Good morning.", "How are you?", "Thank you, I'm good.", "Great! What do you want to talk about?"}},
        {"es", "en", QTime(20, 0),
         {"Good evening.", "How are you?", "Thank you, I'm good.", "Great! What do you want to talk about?"}},
        {"en", "de", QTime(14, 0),
         {"Guten Tag.", "Wie geht es dir?", "Danke, mir geht es gut.", "Super! Worüber möchtest du sprechen?"}},
        {"en", "pl", QTime(14, 0),
         {"Dzień dobry.", "Jak się masz?", "Dziękuję, dobrze.", "Świetnie, o czym chcesz porozmawiać?"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.learning + "-" + testCase.known);
        Talk talk;
        const auto machine = talk.start(testCase.learning, testCase.time, testCase.known);
        const auto greeting = machine->currentState();
        const auto [greetingAnswer, howAreYou] =
            machine->getNextStateFromAnswer(greeting->sentence.learningLang);
        ASSERT_TRUE(howAreYou);
        const auto& howAreYouAnswers = howAreYou->answersToMatch();
        ASSERT_EQ(howAreYouAnswers.size(), 1u);
        // The how-are-you state must offer exactly one answer, and all four translations come from
        // the known language rather than from Polish or English fixed in code.
        EXPECT_EQ((std::vector<std::string>{greeting->sentence.knownLang, howAreYou->sentence.knownLang,
                                            howAreYouAnswers.front()->knownLang,
                                            machine->lessonSelectionState->sentence.knownLang}),
                  testCase.translations);
        // The greeting's answer carries the same translation as the greeting sentence.
        EXPECT_EQ(greetingAnswer->knownLang, testCase.translations.front());
    }
}

TEST(TalkStateMachine, PolishGreetingIsTheSameMorningAndAfternoon) {
    for (const QTime time : {QTime(8, 0), QTime(15, 0)}) {
        Talk talk;
        const auto machine = talk.start("pl", time);
        // Unlike the English greetings, this one has no trailing full stop.
        EXPECT_EQ(machine->currentState()->sentence.learningLang, "Dzień dobry");
        // Typed without the Polish diacritics, the greeting still leads on.
        EXPECT_TRUE(machine->getNextStateFromAnswer("dzien dobry").second);
    }
}

TEST(TalkStateMachine, RefusesAnUnsupportedLearningLanguage) {
    Talk talk;
    // The throw surfaces from start, so an unsupported learning language never yields a usable
    // machine.
    EXPECT_THROW(talk.start("fr"), Exception);
}

TEST(LessonSelection, RanksLessonsByProgress) {
    Talk talk;
    const auto forty = lesson("Forty");
    const auto seventyFive = lesson("Seventy-five");
    const auto done = lesson("Done");
    // The last two lessons differ from the en/pl pair in one language each, so they are never
    // offered.
    talk.lessons->lessons = {forty, lesson("Colours"), done, lesson("Animals"), seventyFive,
                             lesson("Other known language", "en", "de"),
                             lesson("Other learning language", "de", "pl")};
    // Percents by 2 points an answer: 2 of 5 gives 40%, 3 of 4 gives 75%, and 2 of 2 gives 100%.
    talk.progress->stored = {progressOf(*forty, 5, 2), progressOf(*seventyFive, 4, 3),
                             progressOf(*done, 2, 2)};
    const auto machine = talk.start();
    const auto& selection = *machine->lessonSelectionState;
    // Lessons in progress come first by percent, highest first, then untouched ones by title, then
    // completed ones.
    EXPECT_EQ(offeredTitles(selection),
              (std::vector<std::string>{"Seventy-five", "Forty", "Animals", "Colours", "Done"}));
    EXPECT_EQ(selection.getAnswerProgressPercent(), (std::vector<int>{75, 40, 0, 0, 100}));
    // Unlike sortedAnswers, answersToMatch keeps the repository's load order. Each answer shows
    // the lesson's description as its known text.
    EXPECT_EQ(selection.answersToMatch().size(), 5u); // load order, other pairs left out
    EXPECT_EQ(selection.answersToMatch().front()->learningLang.front(), "Forty");
    EXPECT_EQ(selection.answersToMatch().front()->knownLang, "opis");
}

TEST(LessonSelection, CompletedLessonsComeLastOrderedByTitle) {
    Talk talk;
    const auto zebra = lesson("Zebra");
    const auto apple = lesson("apple");
    const auto berry = lesson("Berry");
    talk.lessons->lessons = {zebra, apple, berry, lesson("Untouched")};
    talk.progress->stored = {progressOf(*zebra, 1, 1), progressOf(*apple, 1, 1), progressOf(*berry, 1, 1)};
    const auto machine = talk.start();
    // "Berry", "Zebra", "apple": uppercase sorts before lowercase, so the title order is
    // case-sensitive.
    EXPECT_EQ(offeredTitles(*machine->lessonSelectionState),
              (std::vector<std::string>{"Untouched", "Berry", "Zebra", "apple"}));
}

TEST(LessonSelection, ALessonOfferedTwiceIsPickedAsItsFirstCopy) {
    Talk talk;
    // Both lessons share a title and language pair but differ in their first question, which shows
    // which copy was taken.
    const auto fromBackend = lesson("Café", "en", "pl", {{"Tea?", {"yes"}}});
    const auto shipped = lesson("Café", "en", "pl", {{"Coffee?", {"yes"}}});
    talk.lessons->lessons = {fromBackend, shipped};
    const auto machine = talk.start();
    // Matching works against the current state, so the selection state must be entered first.
    orvalo::test::runTask(machine->setNextState(machine->lessonSelectionState));
    // "cafe" matches "Café", so the accent does not block a match.
    const auto [answer, first] = machine->getNextStateFromAnswer("let's talk about cafe");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sentence.learningLang, "Tea?");
}

TEST(LessonSelection, KeepsLocalProgressOnlyWhenNewerThanTheStoredOne) {
    struct Case {
        std::int64_t storedVersion;
        std::int64_t localVersion;
        bool localKept;
    };
    // The local record is kept only when its version is strictly newer: 3 < 5 keeps it, while at 5
    // = 5 and 6 > 5 the stored record wins.
    for (const auto& testCase : std::vector<Case>{{3, 5, true}, {5, 5, false}, {6, 5, false}}) {
        Talk talk;
        const auto made = lesson("Colours", "en", "pl", {{"q", {"a0"}}});
        talk.lessons->lessons = {made};
        talk.progress->stored = {progressOf(*made, 1, 0, testCase.storedVersion)};
        const auto machine = talk.start();
        auto& selection = *machine->lessonSelectionState;
        // The local record has its one answer said without help (100%), while the stored one has
        // none (0%), so the percent shows which record won.
        selection.currentProgress = progressOf(*made, 1, 1, testCase.localVersion);
        orvalo::test::runTask(selection.reloadAnswers());
        // Pointer identity shows the very same local object was kept, not a copy.
        EXPECT_EQ(selection.progressByLessonId.at(made->makeUniqueId()) == selection.currentProgress,
                  testCase.localKept)
            << testCase.storedVersion << " vs " << testCase.localVersion;
        EXPECT_EQ(selection.getAnswerProgressPercent().front(), testCase.localKept ? 100 : 0);
    }
}

TEST(LessonSelection, AFailingListLeavesNoLessonToPick) {
    Talk talk;
    talk.lessons->lessons = {lesson("Colours")};
    const auto machine = talk.start();
    auto& selection = *machine->lessonSelectionState;
    ASSERT_EQ(selection.lessonsByAnswer.size(), 1u);
    // The fake lesson repository fails from now on.
    talk.lessons->failure = "backend unreachable";
    EXPECT_THROW(orvalo::test::runTask(selection.reloadAnswers()), Exception);
    // A failed reload clears the map rather than keeping stale lessons that could still be picked.
    EXPECT_TRUE(selection.lessonsByAnswer.empty());
}

TEST(LessonSelection, ALessonWithoutQuestionsKeepsTheConversationInPlace) {
    Talk talk;
    const auto empty = lesson("Empty");
    talk.lessons->lessons = {empty};
    const auto machine = talk.start();
    // A lesson with no questions gives back the selection state itself, and it starts no progress
    // record.
    EXPECT_EQ(machine->lessonSelectionState->buildTalkStateForLesson(empty), machine->lessonSelectionState);
    EXPECT_FALSE(machine->lessonSelectionState->currentProgress);
}

TEST(LessonSelection, PickingALessonAlignsItsProgressRecord) {
    Talk talk;
    const auto made = lesson("Colours", "en", "pl", {{"Sky?", {"blue", "grey"}}, {"Grass?", {"green"}}});
    // The stored record holds a question the lesson lacks ("Gone?") and an answer the lesson lacks
    // ("old"). It also lacks "grey" and the whole "Grass?" question.
    auto stored = LessonProgressStatus::fromJson(Json::parse(R"({
        "lessonId": ")" + made->makeUniqueId() + R"(", "version": 2, "questions": {
          "Gone?": {"answers": {"x": {"timeToSayPressed": 5}}},
          "Sky?": {"answers": {"old": {"timeToSayPressed": 1}, "blue": {"timeToAnswerWithHelp": 7}}}}})"));
    talk.lessons->lessons = {made};
    talk.progress->stored = {stored};
    const auto machine = talk.start();
    auto& selection = *machine->lessonSelectionState;
    const auto first = selection.buildTalkStateForLesson(made);

    // currentProgress is the same object as the map entry, so events recorded during the lesson
    // show up in the ranking without a reload.
    EXPECT_EQ(selection.currentProgress, selection.progressByLessonId.at(made->makeUniqueId()));
    // After alignment only the lesson's questions and answers remain, in lesson order. Kept
    // entries keep their times (blue's 7), and missing ones are added with all times null.
    EXPECT_EQ(selection.currentProgress->toJson()["questions"].dump(),
              R"({"Sky?":{"answers":{"blue":{"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":7,)"
              R"("timeToShowHelpPressed":null,"timeToSayPressed":null,"timeToSelectPressed":null},)"
              R"("grey":{"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":null,)"
              R"("timeToShowHelpPressed":null,"timeToSayPressed":null,"timeToSelectPressed":null}}},)"
              R"("Grass?":{"answers":{"green":{"timeToAnswerWithoutHelp":null,"timeToAnswerWithHelp":null,)"
              R"("timeToShowHelpPressed":null,"timeToSayPressed":null,"timeToSelectPressed":null}}}})");
    auto* sky = dynamic_cast<QuestionTalkState*>(first.get());
    ASSERT_TRUE(sky);
    // Questions are chained through nextState, and the last one leads back to the selection state.
    EXPECT_EQ(sky->nextState->sentence.learningLang, "Grass?");
    EXPECT_EQ(dynamic_cast<QuestionTalkState*>(sky->nextState.get())->nextState, machine->lessonSelectionState);
}

TEST(QuestionTalkState, RanksAnswersByPointsToGainAndRecordsEvents) {
    const auto made = lesson("L", "en", "pl", {{"Q?", {"first", "second", "third", "fourth"}}});
    auto progress = std::make_shared<LessonProgressQuestion>();
    for (const char* key : {"first", "second", "third"})
        progress->answers[key] = std::make_shared<LessonProgressAnswer>();
    progress->answers["first"]->timeToAnswerWithoutHelp = 10;
    progress->answers["second"]->timeToAnswerWithHelp = 20;
    QuestionTalkState state(made->questions[0], progress);
    const auto& answers = made->questions[0]->answers;

    const std::vector<int> points{state._calculatePointsToGet(*answers[0]), state._calculatePointsToGet(*answers[1]),
                                  state._calculatePointsToGet(*answers[2]), state._calculatePointsToGet(*answers[3])};
    // Points to gain: 0 once answered without help, 1 once answered only with help, and 2 when
    // there is no time or no entry.
    EXPECT_EQ(points, (std::vector<int>{0, 1, 2, 2}));
    // Most points come first. In the tie between "third" and "fourth", "fourth" is placed first.
    EXPECT_EQ(state.answersOrdered(), (std::vector<AnswerPtr>{answers[3], answers[2], answers[1], answers[0]}));

    // reportAnswerEvent prints each event to stdout, and the first line is checked below.
    testing::internal::CaptureStdout();
    state.reportAnswerEvent(*answers[2], 1500, AnswerEvent::AnswerFromAsrWithoutHelp);
    // A later event of the same kind overwrites the earlier time (1500 becomes 900).
    state.reportAnswerEvent(*answers[2], 900, AnswerEvent::AnswerFromAsrWithoutHelp);
    state.reportAnswerEvent(*answers[1], 30, AnswerEvent::ShowAnswerClicked);
    state.reportAnswerEvent(*answers[1], 40, AnswerEvent::SayAnswerClicked);
    state.reportAnswerEvent(*answers[1], 50, AnswerEvent::AnswerSelectedManually);
    // Each event kind fills its own field, as the toString check below shows.
    state.reportAnswerEvent(*answers[1], 60, AnswerEvent::AnswerFromAsrWithHelp);
    // The missing entry is not created, which is why the map stays at 3.
    state.reportAnswerEvent(*answers[3], 70, AnswerEvent::ShowAnswerClicked); // no entry: ignored
    const std::string logged = testing::internal::GetCapturedStdout();

    EXPECT_EQ(logged.substr(0, logged.find('\n')), "Answered event: AnswerEvent.AnswerFromAsrWithoutHelp in 1500 ms");
    EXPECT_EQ(progress->answers["third"]->timeToAnswerWithoutHelp, 900);
    EXPECT_EQ(progress->answers["second"]->toString(),
              "LessonProgressAnswer{timeToAnswerWithoutHelp: null, timeToAnswerWithHelp: 60, "
              "timeToShowHelpPressed: 30, timeToSayPressed: 40, timeToSelectPressed: 50}");
    // Answering without help drops "third" from 2 points to gain to 0.
    EXPECT_EQ(state._calculatePointsToGet(*answers[2]), 0);
    EXPECT_EQ(progress->answers.size(), 3u);
}

TEST(LessonTalk, WholeLessonOnTypedSentencesSavesProgressWithHooksInOrder) {
    Talk talk;
    const auto made = lesson("Colours", "en", "pl", {{"Sky?", {"It is blue", "grey"}}, {"Grass?", {"green"}}});
    talk.lessons->lessons = {made};
    const auto machine = talk.start();
    // Reports an event only when the current state is a question, then switches. The greeting and
    // selection steps skip the report.
    const auto say = [&](const std::string& text) {
        const auto [answer, next] = machine->getNextStateFromAnswer(text);
        EXPECT_TRUE(next) << text;
        if (auto* question = dynamic_cast<QuestionTalkState*>(machine->currentState().get()))
            question->reportAnswerEvent(*answer, 1000, AnswerEvent::AnswerFromAsrWithoutHelp);
        orvalo::test::runTask(machine->setNextState(next));
    };
    say("good morning");
    say("thank you, I'm good");
    // Picks the lesson by its title, case aside. Entering its first question runs only the start
    // hook.
    say("colours please");
    EXPECT_EQ(talk.hookCalls, (std::vector<std::string>{"lesson started"}));
    // Contains "It is blue" inside a longer sentence, which is enough to match.
    say("I think it is blue");
    // Nothing is saved in the middle of a lesson; the save comes on returning to the selection
    // state.
    EXPECT_TRUE(talk.progress->savedJson.empty());
    say("green");
    EXPECT_EQ(talk.hookCalls, (std::vector<std::string>{"lesson started", "lesson finished"}));
    EXPECT_EQ(machine->currentState(), machine->lessonSelectionState);
    ASSERT_EQ(talk.progress->savedJson.size(), 1u);

    const auto& selection = *machine->lessonSelectionState;
    const auto stored = selection.progressByLessonId.at(made->makeUniqueId());
    // A lesson with no stored record gets version 1 on its first save.
    EXPECT_EQ(stored->version, 1);
    // Three answers at 2 points each make 6. "It is blue" and "green" earn 4 and "grey" earns 0,
    // so 4/6 = 66.7 rounds to 67.
    EXPECT_EQ(ProgressOperations::calculateLessonProgressPercent(stored.get()), 67); // 4 of 6 points
}

TEST(LessonTalk, AFailedSaveIsLoggedAndTheConversationGoesOn) {
    Talk talk;
    const auto made = lesson("Colours", "en", "pl", {{"Sky?", {"blue"}}});
    talk.lessons->lessons = {made};
    talk.progress->saveFailure = "backend unreachable";
    const auto machine = talk.start();
    const auto first = machine->lessonSelectionState->buildTalkStateForLesson(made);
    orvalo::test::runTask(machine->setNextState(first));
    testing::internal::CaptureStdout();
    // A failed save is printed, not thrown, so the switch still completes and both hooks run.
    orvalo::test::runTask(machine->setNextState(machine->lessonSelectionState));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error updating progress status: Exception: backend unreachable\n");
    EXPECT_EQ(machine->currentState(), machine->lessonSelectionState);
    EXPECT_EQ(talk.hookCalls, (std::vector<std::string>{"lesson started", "lesson finished"}));
}

TEST(LessonTalk, ProgressWhoseSaveFailedIsKeptUntilASaveSucceeds) {
    enum class Retry { OnReload, WhenTheNextLessonEnds };
    for (const Retry retry : {Retry::OnReload, Retry::WhenTheNextLessonEnds}) {
        SCOPED_TRACE(retry == Retry::OnReload ? "on reload" : "when the next lesson ends");
        Talk talk;
        const auto colours = lesson("Colours", "en", "pl", {{"Sky?", {"blue", "grey"}}});
        const auto animals = lesson("Animals", "en", "pl", {{"Cat?", {"meow"}}});
        talk.lessons->lessons = {colours, animals};
        const auto machine = talk.start();
        auto& selection = *machine->lessonSelectionState;

        talk.progress->saveFailure = "backend unreachable";
        // The save fails, so the record is kept locally with its 1500 ms answer.
        playOneQuestion(*machine, colours, "blue");
        // A 1 of 2 answers record gives 50%, and the percent still shows even though no save
        // succeeded.
        orvalo::test::runTask(selection.reloadAnswers()); // the retry fails too
        EXPECT_TRUE(talk.progress->savedJson.empty());
        EXPECT_EQ(percentOf(selection, "Colours"), 50);
        EXPECT_EQ(selection.progressByLessonId.at(colours->makeUniqueId())
                      ->questions.at("Sky?")->answers.at("blue")->timeToAnswerWithoutHelp,
                  1500);

        talk.progress->saveFailure.clear();
        // The kept record is retried either by a plain reload or by the save when the next lesson
        // ends.
        if (retry == Retry::OnReload)
            orvalo::test::runTask(selection.reloadAnswers());
        else
            playOneQuestion(*machine, animals, "meow");
        // Exactly one save carries the Colours answer, so a record is sent once and not
        // duplicated.
        EXPECT_EQ(std::count_if(talk.progress->savedJson.begin(), talk.progress->savedJson.end(),
                                [](const std::string& json) {
                                    return json.find(R"("blue":{"timeToAnswerWithoutHelp":1500)") !=
                                           std::string::npos;
                                }),
                  1);
        EXPECT_TRUE(talk.outbox->empty());
        orvalo::test::runTask(selection.reloadAnswers());
        // A further reload sends nothing more. On reload that leaves 1 save; when the next lesson
        // ends it leaves 2, the Colours record and the Animals one.
        EXPECT_EQ(talk.progress->savedJson.size(), retry == Retry::OnReload ? 1u : 2u); // no save again
        EXPECT_EQ(percentOf(selection, "Colours"), 50);
        // The successful save gave the record version 1.
        EXPECT_EQ(selection.progressByLessonId.at(colours->makeUniqueId())->version, 1);
    }
}

TEST(LessonSelection, AnUnsavedRecordWinsOverAStoredOneOfTheSameVersion) {
    Talk talk;
    const auto made = lesson("Colours", "en", "pl", {{"q", {"a0"}}});
    talk.lessons->lessons = {made};
    talk.progress->stored = {progressOf(*made, 1, 0, 3)};
    const auto machine = talk.start();
    auto& selection = *machine->lessonSelectionState;
    // Same version as the stored record, and with the save failing it stays unsent.
    talk.outbox->keep(*progressOf(*made, 1, 1, 3));
    talk.progress->saveFailure = "backend unreachable";
    orvalo::test::runTask(selection.reloadAnswers());
    // At equal versions an outbox record wins (100%), unlike currentProgress in the test above,
    // which loses a tie to the stored record.
    EXPECT_EQ(selection.getAnswerProgressPercent().front(), 100);
}

// "Exit", signing out and quitting end the state; the record waits on disk for the next one.
TEST(LessonTalk, ProgressWhoseSaveFailedOutlivesItsScreenAndIsSentByTheNextOne) {
    Talk talk;
    const auto colours = lesson("Colours", "en", "pl", {{"Sky?", {"blue", "grey"}}});
    talk.lessons->lessons = {colours};
    talk.progress->saveFailure = "backend unreachable";
    {
        const auto machine = talk.start();
        playOneQuestion(*machine, colours, "blue");
        EXPECT_TRUE(machine->lessonSelectionState->hasProgressWhoseSaveFailed());
    }
    // A new outbox over the same folder reads the file the first one left.
    talk.outbox = std::make_shared<ProgressOutbox>(talk.data.path()); // as the next run reads it
    talk.progress->saveFailure.clear();
    // Starting runs the reload, which sends the waiting record.
    const auto machine = talk.start();

    ASSERT_EQ(talk.progress->savedJson.size(), 1u);
    EXPECT_NE(talk.progress->savedJson[0].find(R"("blue":{"timeToAnswerWithoutHelp":1500)"), std::string::npos);
    EXPECT_TRUE(talk.outbox->empty());
    // Sending removes the record's file from the data folder.
    EXPECT_TRUE(QDir(talk.data.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(machine->lessonSelectionState->hasProgressWhoseSaveFailed());
    EXPECT_EQ(percentOf(*machine->lessonSelectionState, "Colours"), 50);
}

// A record made on top of version N goes to a backend still at N; one that
// holds a later version got another save since (this record's, whose answer
// was lost, or another computer's) and keeps it.
TEST(LessonSelection, AnUnsentRecordIsSentUnlessTheBackendHoldsANewerVersion) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> storedVersion;
        std::optional<std::int64_t> keptVersion;
        bool sent;
    };
    // Cases: nothing stored, so sent; stored 3 with kept 3, so sent; stored 4 with kept 3, so
    // dropped; stored 1 with an unversioned record, so dropped.
    for (const Case& row : std::vector<Case>{{"nothing stored", std::nullopt, std::nullopt, true},
                                             {"the same version stored", 3, 3, true},
                                             {"a newer version stored", 4, 3, false},
                                             {"stored since a first record", 1, std::nullopt, false}}) {
        SCOPED_TRACE(row.name);
        Talk talk;
        const auto made = lesson("Colours", "en", "pl", {{"q", {"a0"}}});
        talk.lessons->lessons = {made};
        if (row.storedVersion)
            talk.progress->stored = {progressOf(*made, 1, 0, row.storedVersion)};
        talk.outbox->keep(*progressOf(*made, 1, 1, row.keptVersion));
        testing::internal::CaptureStdout();
        const auto machine = talk.start();
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(talk.progress->savedJson.size(), row.sent ? 1u : 0u);
        // The outbox is empty whether the record was sent or dropped, so a dropped record is not
        // retried.
        EXPECT_TRUE(talk.outbox->empty());
        EXPECT_EQ(machine->lessonSelectionState->getAnswerProgressPercent().front(), row.sent ? 100 : 0);
        // Only a drop is logged, and a record without a version prints as version 0.
        EXPECT_EQ(logged, row.sent ? "" : "Unsent progress of lesson " + made->makeUniqueId() +
                                              " dropped: the backend holds version " +
                                              std::to_string(*row.storedVersion) + ", newer than its version " +
                                              std::to_string(row.keptVersion.value_or(0)) + "\n");
    }
}

TEST(TalkStateMachine, SwitchingToTheCurrentStateRunsExitThenEnter) {
    Talk talk;
    const auto machine = talk.start();
    const auto state = machine->currentState();
    state->onExit = [&talk]() { return talk.record("exit"); };
    state->onEnter = [&talk]() { return talk.record("enter"); };
    // Switching to the state already current does not short-circuit: exit runs, then enter.
    orvalo::test::runTask(machine->setNextState(state));
    EXPECT_EQ(talk.hookCalls, (std::vector<std::string>{"exit", "enter"}));
}

TEST(TalkStateMachine, DestroyedDuringASwitchTheSwitchEndsQuietly) {
    Talk talk;
    auto machine = talk.start();
    bool entered = false;
    // The exit hook suspends for 20 ms, leaving the switch unfinished when the machine is
    // destroyed.
    machine->currentState()->onExit = []() -> QCoro::Task<> { co_await QCoro::sleepFor(20ms); };
    const auto next = std::make_shared<BasicTalkState>(TranslationPair{"Next", "Dalej"});
    next->onEnter = [&entered]() -> QCoro::Task<> {
        entered = true;
        co_return;
    };
    auto switching = machine->setNextState(next);
    machine.reset();
    // Running the switch after the machine is gone ends without entering the next state.
    orvalo::test::runTask(std::move(switching));
    EXPECT_FALSE(entered);
}

TEST(LessonTalk, HooksOfALessonWhoseSelectionStateIsGoneDoNothing) {
    Talk talk;
    const auto made = lesson("Colours", "en", "pl", {{"Sky?", {"blue"}}});
    talk.lessons->lessons = {made};
    auto machine = talk.start();
    const auto first = machine->lessonSelectionState->buildTalkStateForLesson(made);
    auto* question = dynamic_cast<QuestionTalkState*>(first.get());
    ASSERT_TRUE(question);
    // The selection state is therefore destroyed with the machine below, so the lesson's hooks
    // find no selection state.
    question->nextState.reset(); // the only owner of the selection state apart from the machine
    machine.reset();
    orvalo::test::runTask(first->onEnter());
    orvalo::test::runTask(first->onExit());
    // Neither the start nor the finish hook runs, and no progress is saved.
    EXPECT_TRUE(talk.hookCalls.empty());
    EXPECT_TRUE(talk.progress->savedJson.empty());
}
