/*
 * Drives teacher mode's controllers against a real orvalo-server. TeacherMode wires a
 * LessonSelectorWidgetController whose edit action opens a LessonEditorWidgetController, then
 * suspends on a ChangeNotifier until closeEditor() runs. Each selector and editor gets its lesson
 * service from lessonService(). Loads, checks and saves run asynchronously, so every expectation
 * on them is polled through eventually(). One test creates, offers, edits and deletes a lesson,
 * and it saves a stale copy to meet the 409 conflict. The other shows that a refused save, and a
 * save with the server gone, keep the form as typed.
 */
#include "Async/ChangeNotifier.h"
#include "LessonEditor/LessonEditorWidgetController.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "TalkStateMachine/LessonSelectionTalkState.h"
#include "TalkStateMachine/TalkFakes.h"
#include "crudl/ProgressRestRepo.h"
#include "ServerLessons.h"
#include "ServerProcess.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"


using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Polls up to 500 times, sleeping 10 ms through runTask each time (about 5 s), so queued replies
// and coroutines make progress. The final call lets a success on the last step count.
bool eventually(const std::function<bool()>& condition) {
    for (int step = 0; step < 500 && !condition(); ++step)
        runTask(QCoro::sleepFor(10ms));
    return condition();
}

/// Teacher mode for es/en against the real server: the selector, and the
/// editors it opens, each with its own lesson service, as the app makes them.
struct TeacherMode {
    std::shared_ptr<RestClient> client;
    // The tests read shown for the text of each dialog and set answers or defaultAnswer to reply
    // to confirms.
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    FakeSpeechServices speech;
    /// Where the navigator would show the screens; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<LessonSelectorWidgetController> selector;
    std::unique_ptr<LessonEditorWidgetController> editor;
    // Each closeEditor() notifies this notifier, which wakes the edit action waiting on it.
    ChangeNotifier editorClosed;
    // The edit action keeps the count from before it waits, so only a close after its own editor
    // opened ends the wait.
    int closings = 0;

    explicit TeacherMode(std::shared_ptr<RestClient> restClient) : client(std::move(restClient)) {
        // The only voice listed is es-ES, matching the selector's learning language "es".
        speech.synthesizer->languageNames = {"es-ES"};
        // The first action opens an editor and suspends until it is closed. The second is an empty
        // coroutine and the third a plain no-op.
        LessonSelectorWidgetController::Actions actions{
            [this](LessonPtr lesson) -> QCoro::Task<> {
                // Assigning destroys any editor the member held before.
                editor = openEditor(lesson);
                const int before = closings;
                std::function<bool()> closed = [this, before] { return closings > before; };
                co_await editorClosed.waitUntil(std::move(closed));
            },
            []() -> QCoro::Task<> { co_return; }, [] {}};
        // The selector lists "es" to "en" lessons.
        selector = std::make_unique<LessonSelectorWidgetController>("es", "en", lessonService(), dialogs,
                                                                    std::move(actions));
        selector->show(&view);
    }

    std::shared_ptr<LessonRepository> lessonService() const {
        return serverLessons(client);
    }
    std::unique_ptr<LessonEditorWidgetController> openEditor(LessonPtr lesson) {
        auto made = std::make_unique<LessonEditorWidgetController>(
            std::move(lesson), LessonEditorWidgetController::Services{lessonService(), dialogs, speech.services(), {}});
        made->show(&view);
        return made;
    }
    /// Closes the selector's editor, which reloads the list.
    void closeEditor() {
        // The editor is destroyed and the count raised before notify(), so the waiting action
        // finds closings above its snapshot when it resumes.
        editor.reset();
        ++closings;
        editorClosed.notify();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> shown;
        for (const LessonPtr& lesson : selector->shownLessons())
            shown.push_back(lesson->title);
        return shown;
    }
};

} // namespace

// A teacher creates, edits and deletes a lesson; student mode offers it; a
// second editor that saves an older version is told the lesson changed.
TEST(TeacherModeAgainstServer, CreatesEditsOffersAndDeletesALesson) {
    QNetworkAccessManager network;
    RunningServer server;
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
    SignedInClient teacher(server, network, "teacher@example.com");
    TeacherMode mode(teacher.client);
    // The selector learns asynchronously whether it may create lessons, so the test waits for
    // that.
    ASSERT_TRUE(eventually([&] { return mode.selector->canCreate(); })) << "the backend allows new lessons";
    // shipped is the count shown before any lesson is made, the baseline for the later size
    // checks.
    const std::size_t shipped = mode.selector->shownLessons().size();

    mode.selector->onAddLessonClicked();
    ASSERT_TRUE(mode.editor);
    mode.editor->fields()->setTitle("En la cocina");
    mode.editor->fields()->setDescription("In the kitchen");
    mode.editor->cards()->addQuestion();
    auto* card = qobject_cast<QuestionEditorWidgetController*>(mode.editor->cards()->questions().at(0));
    card->setAskLearning("¿Qué cocinas?");
    card->setAskKnown("What are you cooking?");
    card->addAnswer();
    auto* answer = qobject_cast<AnswerEditorWidgetController*>(card->answers().at(0));
    answer->setVariant(0, "una sopa");
    answer->setKnownLang("a soup");
    // The check runs asynchronously. Saving with findings would bring up a confirm first, so the
    // test waits for none.
    ASSERT_TRUE(eventually([&] { return mode.editor->check()->findingCount() == 0; }));
    mode.editor->save();
    ASSERT_TRUE(eventually([&] { return mode.editor->saver()->message() == "Lesson saved."; }))
        << testing::PrintToString(mode.dialogs->shown);
    // The first save makes version 1. The edit below makes it 2, which the stale copy lacks.
    EXPECT_EQ(mode.editor->lesson()->version, 1);
    mode.closeEditor();
    ASSERT_TRUE(eventually([&] { return mode.selector->shownLessons().size() == shipped + 1; }));
    EXPECT_EQ(mode.titles().front(), "En la cocina") << "the backend's lessons come first";

    // Student mode's lesson offer, built over the same server, must list the new lesson first as
    // well.
    auto offer = LessonSelectionTalkState::create(TranslationPair{}, "es", "en", mode.lessonService(),
                                                  std::make_shared<ProgressRestRepo>(teacher.client),
                                                  temporaryOutbox());
    ASSERT_TRUE(eventually([&] { return offer->lessonsByAnswer.size() == shipped + 1; }));
    EXPECT_EQ(offer->lessonsByAnswer.front().second->title, "En la cocina");

    // The copy keeps version 1. Saved after the edit, it clashes with version 2 on the server.
    const LessonPtr staleCopy = FakeLessonService::copy(*mode.selector->shownLessons().front());
    mode.selector->editLesson(0);
    mode.editor->fields()->setTitle("En la cocina de casa");
    mode.editor->save();
    ASSERT_TRUE(eventually([&] { return mode.editor->lesson()->version == 2; }))
        << testing::PrintToString(mode.dialogs->shown);
    mode.closeEditor();
    ASSERT_TRUE(eventually([&] { return mode.titles().front() == "En la cocina de casa"; }));

    auto second = mode.openEditor(staleCopy);
    // Declining the conflict confirm leaves the second editor open with its title.
    mode.dialogs->answers = {false}; // keep editing
    second->fields()->setTitle("Otra cocina");
    second->save();
    ASSERT_TRUE(eventually([&] { return !mode.dialogs->shown.empty(); }));
    // The dialog text has the "confirm " prefix and carries the server's 409 status.
    EXPECT_TRUE(mode.dialogs->shown.back().starts_with("confirm Lesson changed elsewhere: ") &&
                mode.dialogs->shown.back().find("409") != std::string::npos)
        << mode.dialogs->shown.back();
    EXPECT_EQ(second->fields()->title(), "Otra cocina") << "nothing typed is lost";
    second.reset();

    // Confirming the delete dialog brings the list back to its size before creation.
    mode.dialogs->answers = {true};
    mode.selector->deleteLesson(0);
    ASSERT_TRUE(eventually([&] { return mode.selector->shownLessons().size() == shipped; }))
        << testing::PrintToString(mode.dialogs->shown);
    EXPECT_NE(mode.titles().front(), "En la cocina de casa");
}

// Bad input and a backend that went away: the form keeps everything and says why.
TEST(TeacherModeAgainstServer, ARefusedOrFailedSaveKeepsTheForm) {
    QNetworkAccessManager network;
    // Held in a unique_ptr so reset() can stop the process midway and make the backend
    // unreachable.
    auto server = std::make_unique<RunningServer>();
    ASSERT_TRUE(server->waitUntilHealthy(network)) << server->output().toStdString();
    SignedInClient teacher(*server, network, "author@example.com");
    TeacherMode mode(teacher.client);
    auto lesson = std::make_shared<Lesson>();
    lesson->learningLang = "es";
    lesson->knownLang = "en";
    auto editor = mode.openEditor(lesson);
    mode.dialogs->defaultAnswer = true; // save despite the check's findings
    editor->cards()->addQuestion();
    editor->fields()->setDescription("No title, a question without answers");
    editor->save();
    // The first dialog is the confirm to save despite findings, the second the server's refusal.
    ASSERT_TRUE(eventually([&] { return mode.dialogs->shown.size() == 2; }))
        << testing::PrintToString(mode.dialogs->shown);
    EXPECT_TRUE(mode.dialogs->shown[1].starts_with("error Failed to save Lesson: ")) << mode.dialogs->shown[1];
    EXPECT_EQ(editor->cards()->questions().size(), 1);
    EXPECT_EQ(editor->fields()->description(), "No title, a question without answers");
    // No id: the lesson was never created on the server.
    EXPECT_FALSE(editor->lesson()->id);

    server.reset();
    editor->fields()->setTitle("Typed while the backend is down");
    editor->save();
    // With the server gone, the same confirm and error pair follows, making four dialogs.
    ASSERT_TRUE(eventually([&] { return mode.dialogs->shown.size() == 4; }))
        << testing::PrintToString(mode.dialogs->shown);
    EXPECT_TRUE(mode.dialogs->shown[3].starts_with("error Failed to save Lesson: ")) << mode.dialogs->shown[3];
    EXPECT_EQ(editor->fields()->title(), "Typed while the backend is down");
}
