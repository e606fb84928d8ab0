#pragma once

#include "LessonField.h"

#include "LessonModel/Lesson.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orvalo {

/// The lesson's own fields in the editor: title and description, written into
/// the record as the author types, and its language pair.
class LessonEditorFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString learningLang READ learningLang CONSTANT)
    Q_PROPERTY(QString knownLang READ knownLang CONSTANT)

public:
    /// `typed` hears of every field the author changes.
    LessonEditorFields(LessonPtr lesson, std::function<void(LessonField)> typed, QObject* parent = nullptr);

    QString title() const { return _lessonTitleTEC; }
    QString description() const { return _lessonDescriptionTEC; }
    QString learningLang() const { return QString::fromStdString(_lesson->learningLang); }
    QString knownLang() const { return QString::fromStdString(_lesson->knownLang); }

    void setTitle(const QString& text);
    void setDescription(const QString& text);
    /// Shows the record's texts again after it was replaced by its stored form.
    void reload();

signals:
    void titleChanged();
    void descriptionChanged();

private:
    LessonPtr _lesson;
    std::function<void(LessonField)> _typed;
    QString _lessonTitleTEC;
    QString _lessonDescriptionTEC;
};

} // namespace orvalo
