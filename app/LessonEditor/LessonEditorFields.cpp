/*
 * Mirrors the lesson's title and description as editable texts, writing each change into the
 * shared record and reporting it to the typed callback. reload refreshes both texts from the
 * record and reports nothing as typed.
 */
#include "LessonEditorFields.h"

namespace orvalo {

LessonEditorFields::LessonEditorFields(LessonPtr lesson, std::function<void(LessonField)> typed, QObject* parent)
    : QObject(parent), _lesson(std::move(lesson)), _typed(std::move(typed)),
      _lessonTitleTEC(QString::fromStdString(_lesson->title)),
      _lessonDescriptionTEC(QString::fromStdString(_lesson->description)) {}

void LessonEditorFields::setTitle(const QString& text) {
    // An unchanged text returns early, so a binding writing back the same value neither emits nor
    // marks the field typed.
    if (text == _lessonTitleTEC)
        return;
    _lessonTitleTEC = text;
    _lesson->title = text.toStdString();
    emit titleChanged();
    // Reported after the record is updated, so a check run from the callback sees the new text.
    _typed({_lesson, LintField::Title, std::nullopt});
}

void LessonEditorFields::setDescription(const QString& text) {
    if (text == _lessonDescriptionTEC)
        return;
    _lessonDescriptionTEC = text;
    _lesson->description = text.toStdString();
    emit descriptionChanged();
    _typed({_lesson, LintField::Description, std::nullopt});
}

void LessonEditorFields::reload() {
    _lessonTitleTEC = QString::fromStdString(_lesson->title);
    _lessonDescriptionTEC = QString::fromStdString(_lesson->description);
    emit titleChanged();
    emit descriptionChanged();
}

} // namespace orvalo
