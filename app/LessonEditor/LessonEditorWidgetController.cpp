/*
 * Builds the parts of one lesson editor from the lesson and the services and wires them so they
 * follow each other. The card list's findings are refreshed from the check whenever the check's
 * findings or the questions change. A save reruns the check, and a reload resets every part.
 * Showing the screen starts speech recognition and the loading of the other lessons. "Back" asks
 * before dropping unsaved work, stops all speech, then closes.
 */
#include "LessonEditorWidgetController.h"

#include "Async/DetachedTask.h"
#include "Support/Log.h"

#include <QPointer>

namespace orvalo {

// Members are built in their declaration order, which matches this list. _fields and _cards use
// _check->cardEdits() and _cards uses _speech, so moving a declaration above the part it needs
// would hand it a pointer that is not yet set.
LessonEditorWidgetController::LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent)
    : ScreenController(services.dialogs, parent), _lesson(std::move(lesson)), _services(std::move(services)),
      _speech(new LessonEditorSpeech(
          _lesson->learningLang,
          {_services.dialogs, _services.speech, [this] { close(); }, _services.timings.highlight}, this)),
      _check(new LessonCheckPresentation(_lesson, _services.lessons, this)),
      _fields(new LessonEditorFields(_lesson, _check->cardEdits().typed, this)),
      _cards(new QuestionCardList(_lesson, _services.dialogs, _speech, _check->cardEdits(), this)),
      _saver(new LessonSaver(_lesson, _services.lessons, _services.dialogs, _services.timings.savedMessage, this)) {
    log("LessonEditorWidget opened for lesson " + _lesson->id.value_or("null"));
    // Recomputes the per-question findings from the check and pushes them into the cards, so the
    // cards never keep findings from before a change.
    const auto showCardFindings = [this] { _cards->setFindings(_check->questionFindings()); };
    connect(_check, &LessonCheckPresentation::findingsChanged, this, showCardFindings);
    connect(_cards, &QuestionCardList::questionsChanged, this, showCardFindings);
    // Saving gives a new lesson its id, which the title check leaves out of the other lessons.
    connect(_saver, &LessonSaver::saved, _check, &LessonCheckPresentation::run);
    connect(_saver, &LessonSaver::reloaded, this, &LessonEditorWidgetController::_showReloadedLesson);
    // Runs once here so the cards show findings before either signal first fires.
    showCardFindings();
}

void LessonEditorWidgetController::onShown() {
    startDetached(_speech->initializeAsr(), "Starting the speech controller");
    startDetached(_check->loadOtherLessons(), "Reading the other lessons");
}

LessonEditorWidgetController::~LessonEditorWidgetController() { log("LessonEditorWidget closed"); }

void LessonEditorWidgetController::save() {
    _check->showAll();
    // The finding count is read after showAll and handed to the saver along with the request to
    // save.
    startDetached(_saver->saveLesson(_check->findingCount()), "Saving the lesson");
}

void LessonEditorWidgetController::back() { startDetached(leave(), "Leaving the lesson editor"); }

QCoro::Task<> LessonEditorWidgetController::leave() {
    // The confirm dialog and stopAll are awaited, and the controller may be destroyed meanwhile.
    // The QPointer turns null then, and the dialogs and speech objects are held in locals.
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const auto mouth = _speech->mouthAndEars();
    if (_saver->hasUnsavedChanges()) {
        auto asking = dialogs->confirm(
            QStringLiteral("Do you really want to exit teacher mode? Your unsaved changes will be lost."),
            QStringLiteral("Exit?"));
        const bool exit = co_await asking;
        if (!exit || !self)
            co_return;
    }
    // Speech is stopped on every path that leaves, including when nothing was unsaved.
    co_await mouth->stopAll();
    if (self)
        self->close();
}

// The reloaded lesson is as if opened afresh: nothing in it was typed here.
void LessonEditorWidgetController::_showReloadedLesson() {
    // The cards are rebuilt last, after the check has forgotten the edits it shares with the cards
    // through cardEdits().
    _fields->reload();
    _speech->clearRecognizedPair();
    _check->forgetEdits();
    _cards->rebuild();
}

} // namespace orvalo
