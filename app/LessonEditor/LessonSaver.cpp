/*
 * Saves the editor's shared lesson record through the repository and tracks whether it differs
 * from what was last stored. saveLesson first asks for confirmation when the check found problems,
 * then creates or updates the lesson. On success it copies id and version back into the record and
 * marks the reply's JSON as saved. A 409 reply leads to _offerReload, which lists all lessons,
 * finds this one by id and overwrites the record in place. The saving flag drops overlapping
 * saves, and the single-shot timer empties the message after the configured interval.
 */
#include "LessonSaver.h"

#include "Support/Exception.h"
#include "Support/Log.h"
#include "crudl/RestErrors.h"

#include <QPointer>

#include <algorithm>

namespace orvalo {
namespace {

// HTTP conflict status; only this status leads to the reload offer instead of the plain error
// dialog.
constexpr int kConflictStatus = 409;

// For logs and messages: the id, or the word "null" for a lesson never stored.
std::string idText(const Lesson& lesson) { return lesson.id.value_or("null"); }

} // namespace

LessonSaver::LessonSaver(LessonPtr lesson, std::shared_ptr<LessonRepository> lessons,
                         std::shared_ptr<ScreenDialogs> dialogs, std::chrono::milliseconds savedMessage,
                         QObject* parent)
    : QObject(parent), _lesson(std::move(lesson)), _lessons(std::move(lessons)), _dialogs(std::move(dialogs)) {
    // The lesson as opened counts as saved, so hasUnsavedChanges is false until something is
    // edited.
    _markSaved(*_lesson);
    _messageTimer.setSingleShot(true);
    _messageTimer.setInterval(savedMessage);
    // Each non-empty message restarts this single-shot timer; on timeout the bar is emptied.
    connect(&_messageTimer, &QTimer::timeout, this, [this] { _setMessage(QString()); });
}

// Compares serialized JSON text, so a difference in any serialized field, id and version included,
// counts as unsaved.
bool LessonSaver::hasUnsavedChanges() const { return _lesson->toJson().dump() != _savedJson; }

QCoro::Task<> LessonSaver::saveLesson(int findingCount) {
    // A second request while a save runs is dropped, not queued.
    if (_saving) {
        log("Save ignored: the previous save of this lesson still runs");
        co_return;
    }
    // The saver may be destroyed during any co_await; self then turns null, while the local copies
    // keep the repository, dialogs and record alive.
    QPointer<LessonSaver> self(this);
    const auto dialogs = _dialogs;
    const auto lessons = _lessons;
    const LessonPtr lesson = _lesson;
    log("_lesson.id: " + idText(*lesson) + ", _lesson: " + lesson->toJson().dump());
    if (findingCount > 0) {
        const bool saveAnyway = co_await dialogs->confirm(
            QStringLiteral("The lesson check found %1 problem(s), shown beside the fields and cards they concern. "
                           "Save anyway?")
                .arg(findingCount),
            QStringLiteral("Save with problems?"));
        if (!saveAnyway || !self)
            co_return;
    }
    self->_setSaving(true);
    LessonPtr stored;
    std::string failure;
    int statusCode = 0;
    try {
        // Not a conditional expression: GCC 12 misplaces co_await inside one.
        if (lesson->id)
            stored = co_await lessons->updateItem(lesson);
        else
            stored = co_await lessons->createItem(lesson);
    } catch (const RestHttpStatusException& caught) {
        // Kept so a conflict can be told apart from other failures below.
        statusCode = caught.statusCode();
        failure = describeFailure(caught);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!self)
        co_return;
    self->_setSaving(false);
    if (failure.empty()) {
        // Keeping our record (rather than switching to the reply) keeps whatever
        // was typed while the save ran; the next save is an update with the reply's version.
        lesson->id = stored->id;
        lesson->version = stored->version;
        // The reply, not the record, is marked saved: edits typed while the save ran still differ
        // from it, so they stay unsaved.
        self->_markSaved(*stored);
        self->_setMessage(QStringLiteral("Lesson saved."));
        emit self->saved();
        co_return;
    }
    log("Saving the lesson failed: " + failure);
    // A conflict offers a reload; any other failure shows its text in an error dialog.
    if (statusCode == kConflictStatus) {
        co_await self->_offerReload(failure);
        co_return;
    }
    co_await dialogs->showError(QStringLiteral("Failed to save Lesson"), QString::fromStdString(failure));
}

QCoro::Task<> LessonSaver::_offerReload(std::string failure) {
    QPointer<LessonSaver> self(this);
    const auto dialogs = _dialogs;
    const auto lessons = _lessons;
    const std::string id = idText(*_lesson);
    // Choosing "Keep editing" leaves the record and the saved state untouched.
    const bool reload = co_await dialogs->confirm(
        QStringLiteral("This lesson was changed elsewhere since it was loaded here, so it was not saved (%1).\n"
                       "Reload the stored lesson? What you changed here will be lost.")
            .arg(QString::fromStdString(failure)),
        QStringLiteral("Lesson changed elsewhere"), QStringLiteral("Keep editing"));
    if (!reload || !self)
        co_return;
    std::string loadFailure;
    LessonPtr current;
    try {
        // All lessons are listed and this one is found by id; an id no longer in the list becomes
        // a failure with its own message.
        const auto response = co_await lessons->getItems();
        const auto found = std::find_if(response->items.begin(), response->items.end(),
                                        [&](const LessonPtr& l) { return l->id == id; });
        if (found == response->items.end())
            throw Exception("Lesson " + id + " is no longer stored.");
        current = *found;
    } catch (const std::exception& caught) {
        loadFailure = describeFailure(caught);
    }
    if (!loadFailure.empty()) {
        co_await dialogs->showError(QStringLiteral("Failed to load Lesson"), QString::fromStdString(loadFailure));
        co_return;
    }
    if (!self)
        co_return;
    // A lesson without a version is logged as version 0.
    log("Reloaded lesson " + id + " at version " + std::to_string(current->version.value_or(0)));
    // The record keeps its identity: the fields, cards and check all edit this one.
    *self->_lesson = *current;
    // Marked saved so the reloaded lesson has nothing unsaved; listeners of reloaded() find the
    // new contents in the same record.
    self->_markSaved(*current);
    emit self->reloaded();
}

void LessonSaver::_markSaved(const Lesson& stored) { _savedJson = stored.toJson().dump(); }

void LessonSaver::_setSaving(bool saving) {
    // Emits only on a real change.
    if (saving == _saving)
        return;
    _saving = saving;
    emit savingChanged();
}

void LessonSaver::_setMessage(const QString& message) {
    // A non-empty message restarts the timer even when the text is unchanged, so a repeated
    // "Lesson saved." stays the full interval.
    if (!message.isEmpty())
        _messageTimer.start();
    if (message == _message)
        return;
    _message = message;
    emit messageChanged();
}

} // namespace orvalo
