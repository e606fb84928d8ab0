#pragma once

#include "LessonEditor/LessonEditorWidgetController.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <QObject>
#include <QStringList>

namespace orvalo::test {

/// Makes teacher-mode controllers over fakes for QML tests and records what
/// they did: dialogs, opened screens and store calls.
class TeacherProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Each controller made forgets what earlier ones recorded.
    /// A selector for es/en over `lessonCount` stored lessons "Lesson 1"...
    Q_INVOKABLE orvalo::LessonSelectorWidgetController* makeSelector(int lessonCount, bool canCreate);
    /// An editor on a stored lesson with one question of two answers and no description.
    Q_INVOKABLE orvalo::LessonEditorWidgetController* makeEditor();
    /// Everything recorded so far, oldest first.
    Q_INVOKABLE QStringList calls() const;

private:
    void _forget();

    FakeSpeechServices _speech;
    std::shared_ptr<FakeLessonService> _service = std::make_shared<FakeLessonService>();
    std::shared_ptr<FakeScreenDialogs> _dialogs = std::make_shared<FakeScreenDialogs>();
    QStringList _opened;
};

} // namespace orvalo::test
