#pragma once

#include "LessonCheckPresentation.h"
#include "LessonEditorFields.h"
#include "LessonEditorSpeech.h"
#include "LessonEditorTimings.h"
#include "LessonSaver.h"
#include "QuestionCardList.h"

#include "Async/ScreenController.h"
#include "LessonModel/Lesson.h"
#include "crudl/LessonCrud.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvalo {

/// The controller of LessonEditorWidget.qml: one lesson edited in place, made
/// of its fields (LessonEditorFields), its question cards (QuestionCardList),
/// its speech (LessonEditorSpeech), its saving (LessonSaver) and the lesson
/// check beside them (LessonCheckPresentation); it wires them together, starts
/// them when shown and leaves on "Back".
class LessonEditorWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    Q_PROPERTY(orvalo::LessonEditorFields* fields READ fields CONSTANT)
    Q_PROPERTY(orvalo::QuestionCardList* cards READ cards CONSTANT)
    Q_PROPERTY(orvalo::LessonSaver* saver READ saver CONSTANT)
    Q_PROPERTY(orvalo::LessonCheckPresentation* check READ check CONSTANT)
    Q_PROPERTY(orvalo::LessonEditorSpeech* speech READ speech CONSTANT)

public:
    struct Services {
        std::shared_ptr<LessonRepository> lessons;
        std::shared_ptr<ScreenDialogs> dialogs;
        MouthAndEarsServices speech;
        LessonEditorTimings timings;
    };

    /// Starts the speech controller and reads the other lessons (for the title check) when shown.
    LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent = nullptr);
    ~LessonEditorWidgetController() override;

    const LessonPtr& lesson() const { return _lesson; }
    LessonEditorFields* fields() const { return _fields; }
    QuestionCardList* cards() const { return _cards; }
    LessonSaver* saver() const { return _saver; }
    LessonCheckPresentation* check() const { return _check; }
    LessonEditorSpeech* speech() const { return _speech; }

    /// "Save": every finding of the lesson check shows from now on, then the lesson is saved.
    Q_INVOKABLE void save();
    /// "Back": asks first only when something is unsaved.
    Q_INVOKABLE void back();

    QCoro::Task<> leave();

protected:
    void onShown() override;

private:
    void _showReloadedLesson();

    LessonPtr _lesson;
    Services _services;
    LessonEditorSpeech* _speech;
    LessonCheckPresentation* _check;
    LessonEditorFields* _fields;
    QuestionCardList* _cards;
    LessonSaver* _saver;
};

} // namespace orvalo
