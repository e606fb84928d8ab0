/*
 * Tests the lesson editor screen over fakes for speech devices, the lesson store and dialogs. The
 * Editor fixture opens the controller on a lesson and waits briefly, so its start-up work (listing
 * the stored lessons, starting speech) is done before the test acts. Tests then drive the fields,
 * the question and answer cards and the save, back and delete actions. They check the record, the
 * store's call log, the dialogs shown and the lesson-check findings. Dialog answers are queued in
 * dialogs->answers beforehand, and each shown dialog is logged as "kind Title: text".
 */
#include "LessonEditor/LessonEditorWidgetController.h"
#include "support/ApplicationStates.h"
#include "support/EspeakSpeech.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// The known-language translation defaults to "yes", so an answer made here never trips the
// empty-translation check by chance.
AnswerPtr answer(std::vector<std::string> variants, std::string known = "yes") {
    auto made = std::make_shared<Answer>();
    made->learningLang = std::move(variants);
    made->knownLang = std::move(known);
    return made;
}

// The ask translation is "known " plus the ask text, so each question built here has a non-empty
// translation.
QuestionPtr question(std::string ask, std::vector<AnswerPtr> answers) {
    auto made = std::make_shared<Question>();
    made->ask->learningLang = std::move(ask);
    made->ask->knownLang = "known " + made->ask->learningLang;
    made->answers = std::move(answers);
    return made;
}

// A lesson in which the check finds nothing: one question, "How are you?", answered by {"fine",
// "good"} or {"bad"}, learning en from es. The title parameter builds other stored lessons for the
// title check.
LessonPtr lesson(std::string title = "Greetings") {
    auto made = std::make_shared<Lesson>();
    made->title = std::move(title);
    made->description = "Saying hello";
    made->learningLang = "en";
    made->knownLang = "es";
    made->questions = {question("How are you?", {answer({"fine", "good"}), answer({"bad"})})};
    return made;
}

/// An editor over fake speech, store and dialogs, with short pauses.
struct Editor {
    FakeSpeechServices speech;
    // One second each, shorter than the editor's defaults of two and three seconds.
    LessonEditorTimings timings{1000ms, 1000ms};
    std::shared_ptr<FakeLessonService> service = std::make_shared<FakeLessonService>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    // Counts closeRequested signals, that is, the times the editor asked to be closed.
    int closed = 0;
    /// Where the navigator would show the editor; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<LessonEditorWidgetController> controller;

    // Shows the controller over the view and then settles, so the stored-lesson list and the
    // speech start-up have run before the test acts.
    void open(LessonPtr edited) {
        controller = std::make_unique<LessonEditorWidgetController>(
            std::move(edited), LessonEditorWidgetController::Services{service, dialogs, speech.services(), timings});
        QObject::connect(controller.get(), &ScreenController::closeRequested, [this] { ++closed; });
        controller->show(&view);
        settle();
    }
    static void settle() { QTest::qWait(10); }
    /// "Say question and listen to answer" on card `q`, heard out; returns once listening.
    void askAndListen(int q) {
        // The fake synthesiser keeps speaking until completion() is called. Completing it lets the
        // editor move on to recording, which the wait then confirms.
        card(q)->askAndListen();
        settle();
        speech.synthesizer->completion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return speech.recorder->running; }, 3000));
    }
    QuestionEditorWidgetController* card(int i) const {
        return qobject_cast<QuestionEditorWidgetController*>(controller->cards()->questions().at(i));
    }
    AnswerEditorWidgetController* answerCard(int q, int a) const {
        return qobject_cast<AnswerEditorWidgetController*>(card(q)->answers().at(a));
    }
};

} // namespace

TEST(LessonEditorWidgetController, FillsItsFieldsAndCardsFromTheLesson) {
    Editor e;
    e.open(lesson());
    EXPECT_EQ(e.controller->fields()->title(), "Greetings");
    EXPECT_EQ(e.controller->fields()->description(), "Saying hello");
    EXPECT_EQ(e.controller->fields()->learningLang(), "en");
    ASSERT_EQ(e.controller->cards()->questions().size(), 1);
    EXPECT_EQ(e.card(0)->askLearning(), "How are you?");
    EXPECT_EQ(e.answerCard(0, 0)->variants(), (QStringList{"fine", "good"}));
    // -100 dB is the level shown before any sound arrives; canValidate turning true shows the
    // speech start-up finished during settle().
    EXPECT_EQ(e.controller->speech()->status()->levelDb(), -100.0);
    EXPECT_TRUE(e.answerCard(0, 0)->canValidate()) << "the speech controller started";
}

// Setters write straight into the shared record as typed: no copy is kept, and no trimming is
// done.
TEST(LessonEditorWidgetController, TypingWritesIntoTheRecordAtOnce) {
    Editor e;
    const LessonPtr edited = lesson();
    e.open(edited);
    e.controller->fields()->setTitle("Hello");
    e.controller->fields()->setDescription("");
    e.card(0)->setAskKnown("¿Qué tal?");
    e.answerCard(0, 1)->setVariant(0, "not so good ");
    e.answerCard(0, 1)->setKnownLang("mal");
    EXPECT_EQ(edited->title, "Hello");
    EXPECT_EQ(edited->description, "");
    EXPECT_EQ(edited->questions[0]->ask->knownLang, "¿Qué tal?");
    EXPECT_EQ(edited->questions[0]->answers[1]->learningLang[0], "not so good ") << "nothing is trimmed";
    EXPECT_EQ(edited->questions[0]->answers[1]->knownLang, "mal");
}

// The first save creates the lesson and takes back id "lesson-1" and version 1. Each later save is
// an update that names the version it is based on, so two updates move the stored version from 1
// to 3. The editor keeps editing the same record object throughout.
TEST(LessonEditorWidgetController, ANewLessonIsCreatedOnceThenUpdatedWithTheReceivedVersion) {
    Editor e;
    const LessonPtr edited = lesson();
    edited->id.reset();
    e.open(edited);
    e.controller->save();
    e.settle();
    EXPECT_EQ(edited->id, "lesson-1");
    EXPECT_EQ(edited->version, 1);
    EXPECT_EQ(e.controller->saver()->message(), "Lesson saved.");

    e.controller->fields()->setTitle("Greetings again");
    e.controller->save();
    e.settle();
    e.controller->save();
    e.settle();
    EXPECT_EQ(e.service->calls, (std::vector<std::string>{"list", "create", "update lesson-1 v1",
                                                          "update lesson-1 v2"}));
    EXPECT_EQ(e.service->stored.front()->title, "Greetings again");
    EXPECT_EQ(e.service->stored.front()->version, 3);
    EXPECT_EQ(e.controller->lesson(), edited) << "the editor keeps editing its record";
}

TEST(LessonEditorTimings, ThePausesOfTheEditor) {
    const LessonEditorTimings timings;
    EXPECT_EQ(timings.savedMessage, 2000ms);
    EXPECT_EQ(timings.highlight, 3000ms);
}

// With a 300 ms message, the check at 100 ms plus 200 ms more stays before the earliest early
// firing (about 285 ms), so the message must still be there; within the next second it must be
// gone.
TEST(LessonEditorWidgetController, TheSavedMessageGoesAfterItsTime) {
    Editor e;
    e.timings.savedMessage = 300ms;
    e.open(lesson());
    const auto message = [&] { return e.controller->saver()->message(); };
    e.controller->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return message() == "Lesson saved."; }, 100));
    // A coarse timer may fire up to 5 % early.
    QTest::qWait(200);
    EXPECT_EQ(message(), "Lesson saved.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return message().isEmpty(); }, 1000));
}

// The store's failure text appears after "Exception: " in an error dialog. The record gets no id,
// so the retry creates the lesson again instead of updating it.
TEST(LessonEditorWidgetController, AFailedSaveShowsWhyAndKeepsEverything) {
    Editor e;
    const LessonPtr edited = lesson();
    e.open(edited);
    e.service->saveFailure = "HTTP status 400: Invalid lesson: empty title";
    e.controller->fields()->setTitle("Typed");
    e.controller->save();
    e.settle();
    EXPECT_EQ(e.dialogs->shown.back(),
              "error Failed to save Lesson: Exception: HTTP status 400: Invalid lesson: empty title");
    EXPECT_FALSE(edited->id);
    EXPECT_EQ(e.controller->fields()->title(), "Typed");
    EXPECT_EQ(e.controller->saver()->message(), "");

    e.service->saveFailure.clear();
    e.controller->save();
    e.settle();
    EXPECT_EQ(e.service->calls, (std::vector<std::string>{"list", "create", "create"}))
        << "a lesson whose first save failed is created by the next";
}

// Two editors share one store and both start from version 1. The first saves its change as version
// 2, so the second's update, still based on version 1, is refused as stale and the second editor
// asks whether to reload. Reloading takes the stored title, ask text and version 2 and leaves
// nothing unsaved; declining keeps what was typed and version 1.
TEST(LessonEditorWidgetController, AStaleSaveSaysSoAndReloadsOnlyWhenTheAuthorChooses) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "keep editing");
        Editor first;
        first.open(lesson());
        first.controller->save();
        first.settle();
        const LessonPtr stored = FakeLessonService::copy(*first.service->stored.front());

        Editor second;
        second.service = first.service;
        second.dialogs->answers = {reload};
        second.open(FakeLessonService::copy(*stored));
        first.controller->fields()->setTitle("Changed in the first window");
        first.controller->save();
        first.settle();

        second.controller->fields()->setTitle("Changed in the second window");
        second.card(0)->setAskLearning("typed here");
        second.controller->save();
        second.settle();
        ASSERT_EQ(second.dialogs->shown.size(), 1u);
        EXPECT_TRUE(second.dialogs->shown[0].starts_with("confirm Lesson changed elsewhere: This lesson was changed "
                                                         "elsewhere"))
            << second.dialogs->shown[0];
        if (reload) {
            EXPECT_EQ(second.controller->fields()->title(), "Changed in the first window");
            EXPECT_EQ(second.card(0)->askLearning(), "How are you?");
            EXPECT_EQ(second.controller->lesson()->version, 2);
            EXPECT_FALSE(second.controller->saver()->hasUnsavedChanges()) << "the reloaded lesson is what is stored";
        } else {
            EXPECT_EQ(second.controller->fields()->title(), "Changed in the second window");
            EXPECT_EQ(second.card(0)->askLearning(), "typed here");
            EXPECT_EQ(second.controller->lesson()->version, 1);
        }
    }
}

TEST(LessonEditorWidgetController, FindingsOfTheLessonCheckAppearBesideTheirCardAndClear) {
    struct Case {
        const char* name;
        std::function<void(Editor&)> spoil;
        std::function<void(Editor&)> mend;
        int question; // -1: the lesson's own findings
        std::string finding;
    };
    // Each case breaks one thing and then mends it. Findings about a question show on its card;
    // the lesson's own findings show on the check.
    const Case cases[] = {
        {"empty variant",
         [](Editor& e) {
             // The new third variant is typed as punctuation only, which the check treats as
             // empty.
             e.answerCard(0, 0)->onAddAnswerVariant();
             e.answerCard(0, 0)->setVariant(2, "?!");
         },
         [](Editor& e) { e.answerCard(0, 0)->setVariant(2, "great"); }, 0,
         "variant 3 is empty once punctuation is ignored"},
        {"shadowed answer", [](Editor& e) { e.answerCard(0, 1)->setVariant(0, "fine thanks"); },
         [](Editor& e) { e.answerCard(0, 1)->setVariant(0, "bad"); }, 0, "can never be recognised"},
        {"title contains another lesson's title", [](Editor& e) { e.controller->fields()->setTitle("Colours and more"); },
         [](Editor& e) { e.controller->fields()->setTitle("Greetings"); }, -1, "contains the title \"Colours\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        // A stored lesson titled "Colours" under another id gives the title check something to
        // find inside "Colours and more".
        auto other = lesson("Colours");
        other->id = "other";
        e.service->stored = {other};
        e.open(lesson());
        const auto findings = [&] {
            return c.question < 0 ? e.controller->check()->lessonFindings() : e.card(c.question)->findings();
        };
        ASSERT_TRUE(findings().isEmpty()) << findings().join("; ").toStdString();
        c.spoil(e);
        EXPECT_TRUE(findings().join("\n").contains(QString::fromStdString(c.finding)))
            << findings().join("; ").toStdString();
        c.mend(e);
        EXPECT_TRUE(findings().isEmpty()) << findings().join("; ").toStdString();
    }
}

// A finding shows once a text it is about was typed into, or once "Save" was
// pressed; a new or just opened lesson shows none.
TEST(LessonEditorWidgetController, FindingsShowOnceTheirFieldWasTypedIntoOrOnSave) {
    struct Case {
        const char* name;
        std::function<LessonPtr()> opened;
        std::function<void(Editor&)> act;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    // No title, no description and no questions, so it has findings but none of their fields has
    // been touched.
    const auto newLesson = [] {
        auto made = std::make_shared<Lesson>();
        made->learningLang = "en";
        made->knownLang = "es";
        return made;
    };
    // Two findings already in the stored data: the empty description and the second answer's empty
    // translation.
    const auto withTwoFindings = [] {
        auto made = lesson();
        made->description = "";
        made->questions[0]->answers[1]->knownLang = "";
        return made;
    };
    const auto clean = [] { return lesson(); };
    // In the deleted-variant case, {"fine", "good"} gains row 2, typed "?". Deleting row 1 moves
    // that typed row to row 1 (shown as variant 2). The add that follows makes a new, untouched
    // row 2, so "variant 3 is empty" stays hidden.
    const Case cases[] = {
        {"a new lesson", newLesson, [](Editor&) {}, {}, {"empty title", "empty description"}},
        {"a field typed into and emptied", newLesson,
         [](Editor& e) {
             e.controller->fields()->setTitle("a");
             e.controller->fields()->setTitle("");
         },
         {"empty title"}, {"empty description"}},
        {"a stored lesson with findings", withTwoFindings, [](Editor&) {}, {}, {"empty description", "translation"}},
        {"Save pressed, saving declined", withTwoFindings, [](Editor& e) { e.controller->save(); },
         {"empty description", "answer 2 \"bad\": empty translation"}, {}},
        {"an added question", clean,
         [](Editor& e) {
             e.controller->cards()->addQuestion();
             e.card(1)->setAskKnown("x");
             // Typing a translation into the new question and emptying it shows only that finding;
             // its ask text was never touched, so that finding stays hidden.
             e.card(1)->setAskKnown("");
         },
         {"question 2 \"\": empty translation"}, {"empty ask text"}},
        {"an added variant", clean, [](Editor& e) { e.answerCard(0, 0)->onAddAnswerVariant(); }, {},
         {"variant 3 is empty"}},
        {"an added variant typed into", clean,
         [](Editor& e) {
             e.answerCard(0, 0)->onAddAnswerVariant();
             e.answerCard(0, 0)->setVariant(2, "?");
         },
         {"variant 3 is empty"}, {}},
        {"a deleted variant moves the typed ones up", clean,
         [](Editor& e) {
             e.answerCard(0, 0)->onAddAnswerVariant();
             e.answerCard(0, 0)->setVariant(2, "?");
             e.answerCard(0, 0)->onDeleteAnswerVariant(1);
             e.answerCard(0, 0)->onAddAnswerVariant();
         },
         {"variant 2 is empty"}, {"variant 3 is empty"}},
        {"an answer made unreachable by the answer typed into", clean,
         [](Editor& e) { e.answerCard(0, 0)->setVariant(0, "bad"); }, {"answer 2 \"bad\": can never be recognised"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        // Every confirmation is declined, so pressing Save shows all findings but stores nothing.
        e.dialogs->answers = {false};
        e.open(c.opened());
        c.act(e);
        e.settle();
        // Lesson findings and every card's findings are joined into one text that each expected
        // finding is searched for as a substring.
        QStringList all = e.controller->check()->lessonFindings();
        for (const QObject* card : e.controller->cards()->questions())
            all += qobject_cast<const QuestionEditorWidgetController*>(card)->findings();
        const std::string shown = all.join("|").toStdString();
        for (const std::string& finding : c.shown)
            EXPECT_NE(shown.find(finding), std::string::npos) << finding << " in " << shown;
        for (const std::string& finding : c.hidden)
            EXPECT_EQ(shown.find(finding), std::string::npos) << finding << " in " << shown;
        // Each case's lesson has at least one finding, so hidden findings must still be counted.
        EXPECT_GT(e.controller->check()->findingCount(), 0) << "every case has a finding, shown or not";
    }
}

// A stored lesson with the same id is the edited one, so its equal title is no finding; opening
// only lists the stored lessons.
TEST(LessonEditorWidgetController, ItsOwnStoredCopyIsNotAnotherLessonForTheTitleCheck) {
    Editor e;
    const LessonPtr edited = lesson();
    edited->id = "same";
    e.service->stored = {FakeLessonService::copy(*edited)};
    e.open(edited);
    EXPECT_EQ(e.service->calls, std::vector<std::string>{"list"});
    EXPECT_EQ(e.controller->check()->findingCount(), 0);
}

// One finding (the empty description) brings one confirmation. Declining leaves "list" as the last
// store call; accepting creates the lesson.
TEST(LessonEditorWidgetController, SavingWithFindingsAsksOnce) {
    for (const bool saveAnyway : {false, true}) {
        Editor e;
        e.dialogs->answers = {saveAnyway};
        const LessonPtr edited = lesson();
        edited->description = "";
        e.open(edited);
        ASSERT_EQ(e.controller->check()->findingCount(), 1);
        e.controller->save();
        e.settle();
        ASSERT_EQ(e.dialogs->shown.size(), 1u);
        EXPECT_TRUE(e.dialogs->shown[0].starts_with("confirm Save with problems?: The lesson check found 1 problem"));
        EXPECT_EQ(e.service->calls.back(), saveAnyway ? "create" : "list");
    }
}

// addQuestion appends a question with no answers. Once the first question is deleted, the only
// card left shows that empty question.
TEST(LessonEditorWidgetController, DeletingAQuestionAsksFirst) {
    for (const bool confirm : {false, true}) {
        Editor e;
        e.dialogs->answers = {confirm};
        const LessonPtr edited = lesson();
        e.open(edited);
        e.controller->cards()->addQuestion();
        ASSERT_EQ(edited->questions.size(), 2u);
        EXPECT_TRUE(edited->questions[1]->answers.empty());
        e.card(0)->deleteQuestion();
        e.settle();
        EXPECT_EQ(e.dialogs->shown,
                  std::vector<std::string>{"confirm Delete Question: Are you sure you want to delete this question?"});
        ASSERT_EQ(edited->questions.size(), confirm ? 1u : 2u);
        EXPECT_EQ(e.controller->cards()->questions().size(), confirm ? 1 : 2);
        EXPECT_EQ(e.card(0)->askLearning(), confirm ? "" : "How are you?");
    }
}

// The second question's answer has the same texts as the first question's first answer. The
// recogniser's reply, seen lower-cased as "good, not bad", matches both answers of question 0.
// Only the first in question order is lit, and only in the question that was asked. A match stops
// recording, and the highlight ends after the one-second highlight time.
TEST(LessonEditorWidgetController, AskingAQuestionSpeaksListensAndHighlightsTheFirstMatchingAnswer) {
    Editor e;
    const LessonPtr edited = lesson();
    const AnswerPtr equalTexts = answer({"fine", "good"});
    edited->questions.push_back(question("And you?", {equalTexts}));
    e.open(edited);
    e.speech.asr->answers = {"Good, not BAD", "Good, not BAD"};

    e.card(0)->askAndListen();
    e.settle();
    EXPECT_EQ(e.speech.synthesizer->calls.back(), "speak How are you?");
    e.speech.synthesizer->completion();
    e.settle();
    ASSERT_TRUE(e.speech.recorder->running);
    e.speech.recorder->listener.onChunk(QByteArray(3200, '\x01'));
    QTest::qWait(20);

    EXPECT_EQ(e.controller->speech()->recognizedText(), "good, not bad");
    EXPECT_TRUE(e.answerCard(0, 0)->highlighted()) << "the first matching answer in the question's order";
    EXPECT_FALSE(e.answerCard(0, 1)->highlighted());
    EXPECT_FALSE(e.answerCard(1, 0)->highlighted()) << "equal texts, another record";
    // Leaves time for recording to be stopped after the match.
    QTest::qWait(400);
    EXPECT_FALSE(e.speech.recorder->running) << "listening stops on a match";

    QSignalSpy highlightGone(e.answerCard(0, 0), &AnswerEditorWidgetController::highlightedChanged);
    EXPECT_TRUE(highlightGone.wait(2000));
    EXPECT_FALSE(e.answerCard(0, 0)->highlighted());
}

// Closing frees the speech controller and its synthesiser (in the app, its
// speech-dispatcher connection), and the pending end of the highlight does nothing.
TEST(LessonEditorWidgetController, ClosingWhileAnAnswerIsHighlightedIsHarmless) {
    Editor e;
    e.open(lesson());
    e.speech.asr->answers = {"bad"};
    e.card(0)->askAndListen();
    e.settle();
    e.speech.synthesizer->completion();
    e.settle();
    e.speech.recorder->listener.onChunk(QByteArray(3200, '\x01'));
    QTest::qWait(20);
    ASSERT_TRUE(e.answerCard(0, 1)->highlighted());
    const std::weak_ptr<MouthAndEars> mouth = e.controller->speech()->mouthAndEars();
    // The fixture's own pointer to the synthesiser is cleared first, so only the editor could
    // still keep it alive.
    const std::weak_ptr<FakeSynthesizer> synthesizer = std::exchange(e.speech.synthesizer, nullptr);
    e.controller.reset();
    // Waits past the highlight time, so the pending end of the highlight runs after the controller
    // is gone.
    QTest::qWait(e.timings.highlight.count() + 200);
    EXPECT_TRUE(mouth.expired()) << "the speech controller outlives its editor";
    EXPECT_TRUE(synthesizer.expired()) << "the synthesiser outlives its editor";
}

// Parameterised over the leaving-the-front cases; each gives an application state and whether it
// counts as background.
class EditorLifecycle : public testing::TestWithParam<LifecycleCase> {};

// The author leaves while the editor listens for an answer, comes back and answers.
TEST_P(EditorLifecycle, ListeningPausesOnlyInTheBackgroundAndGoesOnOnReturn) {
    const auto& row = GetParam();
    Editor e;
    e.open(lesson());
    e.speech.asr->answers = {"bad"};
    e.askAndListen(0);

    emit qGuiApp->applicationStateChanged(row.state);
    // Recording stops within half a second only for states that count as background.
    EXPECT_EQ(QTest::qWaitFor([&] { return !e.speech.recorder->running; }, 500), row.inBackground);
    // Going inactive and then active resumes listening in every case, and the queued "bad" is then
    // heard as the second answer.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.speech.recorder->running; }, 3000));
    e.speech.recorder->listener.onChunk(QByteArray(3200, '\x01'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.answerCard(0, 1)->highlighted(); }, 1000));
}

INSTANTIATE_TEST_SUITE_P(LessonEditorWidgetController, EditorLifecycle, leavingTheFront(), lifecycleCaseName);

// The recogniser hears espeak-ng say the variants in the learning language's
// voice, as the lesson validator makes it speak.
TEST(LessonEditorWidgetController, ValidatingRecognisesAllVariantsAsEspeakSaysThemAndReportsTheOutcome) {
    struct Case {
        const char* name;
        std::string learningLang;
        std::string synthesizerLanguage;
        std::optional<std::string> recognised;
        std::string shown;
    };
    // Validation synthesises all variants, joined as "fine. good", in the learning language. The
    // fake recogniser's reply decides the outcome: "It is GOOD." holds the second variant, "food"
    // holds none, and a missing reply makes the recogniser throw.
    const Case cases[] = {
        {"second variant heard", "en", "en-US", "It is GOOD.", "error Validation successful: Sentence was recognized."},
        {"nothing matching", "en", "en-US", "food",
         "error Validation failed: Validation failed. Sentence couldn't be recognized."},
        {"recogniser fails", "en", "en-US", std::nullopt, "error Validation failed: Exception: Worker died"},
        {"another learning language", "de", "de-DE", "good", "error Validation successful: Sentence was recognized."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        // The synthesiser offers only this language name, which must fit the lesson's learning
        // language for speech to start.
        e.speech.synthesizer->languageNames = {c.synthesizerLanguage};
        const LessonPtr edited = lesson();
        edited->learningLang = c.learningLang;
        e.open(edited);
        ASSERT_TRUE(e.answerCard(0, 0)->canValidate());
        e.speech.asr->answers = {c.recognised};
        e.answerCard(0, 0)->validate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e.dialogs->shown.empty(); }, 5000));
        // The fake recogniser's own synthesis must stay unused; the samples it got must be the
        // editor's synthesis of the variants.
        EXPECT_TRUE(e.speech.asr->ttsTexts.empty()) << "the recogniser's own synthesis is silence";
        EXPECT_TRUE(isEspeakSpeechOf(e.speech.asr->lastSamples, c.learningLang, "fine. good"));
        EXPECT_EQ(e.dialogs->shown, std::vector<std::string>{c.shown});
        if (c.recognised) {
            EXPECT_EQ(e.controller->speech()->recognizedText(), QString::fromStdString(*c.recognised).toLower());
        }
    }
}

// With a change unsaved, every Back asks. The first "no" keeps editing with the title intact; the
// second, "yes", closes.
TEST(LessonEditorWidgetController, BackAsksEveryTimeAndClosesOnlyOnYes) {
    Editor e;
    const LessonPtr edited = lesson();
    e.dialogs->answers = {false, true};
    e.open(edited);
    e.controller->fields()->setTitle("kept");
    e.controller->back();
    e.settle();
    EXPECT_EQ(e.closed, 0);
    EXPECT_EQ(edited->title, "kept");
    e.controller->back();
    e.settle();
    EXPECT_EQ(e.closed, 1);
    EXPECT_EQ(e.dialogs->shown.size(), 2u);
    EXPECT_EQ(e.dialogs->shown[0],
              "confirm Exit?: Do you really want to exit teacher mode? Your unsaved changes will be lost.");
}

// "Changed and changed back" counts as unchanged, so unsaved changes are judged by content, not by
// whether a setter ran.
TEST(LessonEditorWidgetController, BackAsksOnlyWhenSomethingIsUnsaved) {
    struct Case {
        const char* name;
        std::function<void(Editor&)> before;
        bool asks;
    };
    const Case cases[] = {
        {"opened, nothing changed", [](Editor&) {}, false},
        {"changed and saved",
         [](Editor& e) {
             e.controller->fields()->setTitle("Greetings again");
             e.controller->save();
             e.settle();
         },
         false},
        {"changed and changed back",
         [](Editor& e) {
             e.controller->fields()->setTitle("Greetings again");
             e.controller->fields()->setTitle("Greetings");
         },
         false},
        {"a question added", [](Editor& e) { e.controller->cards()->addQuestion(); }, true},
        {"changed after a save",
         [](Editor& e) {
             e.controller->save();
             e.settle();
             e.controller->fields()->setDescription("Hello and goodbye");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.dialogs->answers = {false};
        e.open(lesson());
        c.before(e);
        e.dialogs->shown.clear();
        e.controller->back();
        e.settle();
        EXPECT_EQ(e.controller->saver()->hasUnsavedChanges(), c.asks);
        EXPECT_EQ(e.dialogs->shown.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(e.closed, c.asks ? 0 : 1);
    }
}

// savingChanged fires once as a save starts and once as it ends.
TEST(LessonEditorWidgetController, SaveWaitsWhileASaveRuns) {
    Editor e;
    e.open(lesson());
    std::vector<bool> states;
    QObject::connect(e.controller->saver(), &LessonSaver::savingChanged,
                     [&] { states.push_back(e.controller->saver()->saving()); });
    e.controller->save();
    e.settle();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// A starter lesson has no id: the list of the pair's lessons holds it too, and
// its title is not another lesson's.
TEST(LessonEditorWidgetController, AStarterLessonIsNotCheckedAgainstItself) {
    // The starter has no id, so its stored copy cannot be told apart by id, yet it is still not
    // counted against itself. "Saludos" does not contain "Saludos y despedidas", so the first
    // editor has no finding.
    Editor e;
    const LessonPtr starter = lesson("Saludos");
    e.service->stored = {FakeLessonService::copy(*starter), lesson("Saludos y despedidas")};
    e.service->stored[1]->id = "other";
    e.open(starter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.service->calls == std::vector<std::string>{"list"}; }));
    e.settle();
    EXPECT_EQ(e.controller->check()->findingCount(), 0);

    // The other way round is a finding: the edited title "Saludos y despedidas" contains the
    // stored title "Saludos". Save, with its confirmation declined, makes it show.
    const LessonPtr longer = lesson("Saludos y despedidas");
    Editor other;
    other.service->stored = {FakeLessonService::copy(*starter)};
    other.open(longer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.controller->check()->findingCount() == 1; }));
    other.dialogs->answers = {false};
    other.controller->save();
    other.settle();
    EXPECT_TRUE(other.controller->check()->lessonFindings().join("|").contains("contains the title \"Saludos\""))
        << other.controller->check()->lessonFindings().join("|").toStdString();
}

// A synthesiser offering only fr-FR cannot speak the lesson's en. Start-up fails, one error dialog
// is shown, the editor asks to close, and validation stays off.
TEST(LessonEditorWidgetController, ASpeechControllerThatCannotStartIsReportedAndClosesTheEditor) {
    Editor e;
    e.speech.synthesizer->languageNames = {"fr-FR"};
    e.open(lesson());
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.closed == 1; }, 3000));
    ASSERT_EQ(e.dialogs->shown.size(), 1u);
    EXPECT_TRUE(e.dialogs->shown[0].starts_with("error Initialization problem: Exception: ")) << e.dialogs->shown[0];
    EXPECT_FALSE(e.answerCard(0, 0)->canValidate());
}
