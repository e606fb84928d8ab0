#pragma once

#include "Async/ScreenDialogs.h"
#include "LessonModel/Lesson.h"
#include "crudl/LessonCrud.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <string>

namespace orvalo {

/// Saving the edited lesson: created on its first save, then updated with the
/// version the backend gave; "Lesson saved." for a while; when the stored lesson
/// changed elsewhere (409), the offer to reload it; and whether anything is left to save.
class LessonSaver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    /// The short message bar ("Lesson saved."); empty when hidden.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    /// A save runs: "Save" waits for it.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    /// `savedMessage`: how long "Lesson saved." stays.
    LessonSaver(LessonPtr lesson, std::shared_ptr<LessonRepository> lessons, std::shared_ptr<ScreenDialogs> dialogs,
                std::chrono::milliseconds savedMessage, QObject* parent = nullptr);

    QString message() const { return _message; }
    bool saving() const { return _saving; }
    /// Something differs from what was opened, last saved or reloaded.
    bool hasUnsavedChanges() const;

    /// Saves the lesson, first asking whether to save anyway when the lesson
    /// check found `findingCount` problems. Failures are shown in a dialog.
    QCoro::Task<> saveLesson(int findingCount);

signals:
    void messageChanged();
    void savingChanged();
    /// The backend stored the lesson: it has an id and a new version.
    void saved();
    /// The record now holds the stored lesson instead of what was typed here.
    void reloaded();

private:
    QCoro::Task<> _offerReload(std::string failure);
    /// What is stored now, to tell whether anything is left to save.
    void _markSaved(const Lesson& stored);
    void _setSaving(bool saving);
    void _setMessage(const QString& message);

    LessonPtr _lesson;
    std::shared_ptr<LessonRepository> _lessons;
    std::shared_ptr<ScreenDialogs> _dialogs;
    QString _message;
    QTimer _messageTimer;
    bool _saving = false;
    std::string _savedJson;
};

} // namespace orvalo
