/*
 * Lists the lessons of one learning/known language pair and starts the screens that change them.
 * Add, edit, generate and delete each run as a detached coroutine ending in _refreshLessons, so
 * the list reloads once the editor or generator has gone or the delete finished. _refreshLessons
 * fetches every lesson, keeps the pair's, and updates _shownLessons and canCreate. A counter lets
 * only the newest of overlapping loads apply. QML rows are built from _shownLessons on each read.
 */
#include "LessonSelectorWidgetController.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QPointer>
#include <QVariantMap>

namespace orvalo {

LessonSelectorWidgetController::LessonSelectorWidgetController(std::string learningLang, std::string knownLang,
                                                               std::shared_ptr<LessonRepository> lessons,
                                                               std::shared_ptr<ScreenDialogs> dialogs,
                                                               Actions actions, QObject* parent)
    : ScreenController(std::move(dialogs), parent), _learningLang(std::move(learningLang)), _knownLang(std::move(knownLang)),
      _lessons(std::move(lessons)), _actions(std::move(actions)) {}

// Rows follow _shownLessons order, so a QML row index matches editLesson and deleteLesson as long
// as the list has not been replaced since.
QVariantList LessonSelectorWidgetController::lessons() const {
    QVariantList rows;
    for (const LessonPtr& lesson : _shownLessons)
        rows.append(QVariantMap{{QStringLiteral("title"), QString::fromStdString(lesson->title)},
                                {QStringLiteral("description"), QString::fromStdString(lesson->description)},
                                {QStringLiteral("stored"), lesson->id.has_value()}});
    return rows;
}

void LessonSelectorWidgetController::refresh() { startDetached(_refreshLessons(), "Loading lessons"); }

QCoro::Task<> LessonSelectorWidgetController::_refreshLessons() {
    QPointer<LessonSelectorWidgetController> self(this);
    const auto lessons = _lessons;
    const auto screenDialogs = dialogs();
    // Load number: if loads 1 and 2 overlap and 1's reply arrives last, 1 differs from
    // _loadsStarted (2) and that reply is dropped.
    const int load = ++_loadsStarted;
    std::shared_ptr<LessonGetResponse> response;
    std::string failure;
    try {
        response = co_await lessons->getItems();
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    // A failure is logged even when a newer load supersedes it.
    if (!failure.empty())
        log("Loading lessons failed: " + failure);
    // A newer load decides what is shown, its failure included.
    if (!self || load != self->_loadsStarted)
        co_return;
    if (!failure.empty()) {
        auto showing = screenDialogs->showError(QStringLiteral("Failed to load Lessons"), QString::fromStdString(failure));
        co_await showing;
        co_return;
    }
    log("All lessons count: " + std::to_string(response->items.size()));
    std::vector<LessonPtr> kept;
    // The repository returns every lesson; only those whose both languages match exactly are
    // shown.
    for (const LessonPtr& lesson : response->items)
        if (lesson->learningLang == self->_learningLang && lesson->knownLang == self->_knownLang)
            kept.push_back(lesson);
    self->_shownLessons = std::move(kept);
    emit self->lessonsChanged();
    // canCreate is notified only when the backend's answer changes.
    if (response->canCreateItems != self->_canCreate) {
        self->_canCreate = response->canCreateItems;
        emit self->canCreateChanged();
    }
}

void LessonSelectorWidgetController::onAddLessonClicked() {
    // _canCreate starts false, so until the first load succeeds "Add" always opens the upgrade
    // screen.
    if (!_canCreate) {
        _actions.openUpgradeAccount();
        return;
    }
    // The new lesson has no id, so its first save creates it; it appears in the list only after
    // the reload that follows the editor.
    auto lesson = std::make_shared<Lesson>();
    lesson->learningLang = _learningLang;
    lesson->knownLang = _knownLang;
    startDetached(reloadAfter(_actions.openEditor(lesson)), "Editing a new lesson");
}

void LessonSelectorWidgetController::editLesson(int row) {
    // Out-of-range rows are ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= _shownLessons.size())
        return;
    startDetached(reloadAfter(_actions.openEditor(_shownLessons[static_cast<std::size_t>(row)])),
                  "Editing a lesson");
}

void LessonSelectorWidgetController::deleteLesson(int row) {
    // Rows without an id are not stored on the backend and cannot be deleted; the request is
    // ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= _shownLessons.size() ||
        !_shownLessons[static_cast<std::size_t>(row)]->id)
        return;
    startDetached(askToDelete(_shownLessons[static_cast<std::size_t>(row)]), "Deleting a lesson");
}

void LessonSelectorWidgetController::generate() {
    startDetached(reloadAfter(_actions.openGenerator()), "Generating a lesson");
}

QCoro::Task<> LessonSelectorWidgetController::reloadAfter(QCoro::Task<> screen) {
    QPointer<LessonSelectorWidgetController> self(this);
    std::string failure;
    try {
        // A failing screen is only logged: the list is reloaded either way.
        co_await std::move(screen);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!failure.empty())
        log("Opening a screen failed: " + failure);
    if (self)
        co_await self->_refreshLessons();
}

QCoro::Task<> LessonSelectorWidgetController::askToDelete(LessonPtr lesson) {
    QPointer<LessonSelectorWidgetController> self(this);
    const auto lessons = _lessons;
    const auto screenDialogs = dialogs();
    log("Asking to delete " + lesson->id.value_or("null") + "  " + lesson->title);
    const bool confirmed = co_await screenDialogs->confirm(
        "Are you sure you want to delete this lesson (" + QString::fromStdString(lesson->title) + ")?",
        QStringLiteral("Delete Lesson"));
    // On "Cancel" nothing is deleted and the list is not reloaded.
    if (!confirmed)
        co_return;
    log(lesson->toJson().dump());
    std::string failure;
    try {
        // The id is present: deleteLesson lets only stored lessons through.
        co_await lessons->deleteItem(*lesson->id);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    // After a failed delete the error dialog is shown first, then the list is still reloaded.
    if (!failure.empty()) {
        log("Deleting the lesson failed: " + failure);
        co_await screenDialogs->showError(QStringLiteral("Failed to delete Lesson"), QString::fromStdString(failure));
    }
    if (self)
        co_await self->_refreshLessons();
}

} // namespace orvalo
