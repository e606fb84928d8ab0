#pragma once

#include "LessonEditorSpeech.h"
#include "QuestionEditorWidgetController.h"

#include "Async/ScreenController.h"
#include "LessonModel/Lesson.h"
#include "crudl/LessonCrud.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of LessonEditorWidget.qml: one lesson's title, description
/// and question cards, edited in place; saving (create, then update); and the
/// lesson check's findings while the author types. Owns its lesson service and
/// its speech (LessonEditorSpeech), which speaks, listens and validates for the cards.
class LessonEditorWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString learningLang READ learningLang CONSTANT)
    Q_PROPERTY(QString knownLang READ knownLang CONSTANT)
    /// QuestionEditorWidgetControllers, in the lesson's order.
    Q_PROPERTY(QList<QObject*> questions READ questions NOTIFY questionsChanged)
    /// The lesson check's findings about the lesson itself (title, description, languages).
    Q_PROPERTY(QStringList lessonFindings READ lessonFindings NOTIFY lessonFindingsChanged)
    /// The short message bar ("Lesson saved."); empty when hidden.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    /// A save runs: "Save" waits for it.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(orvalo::LessonEditorSpeech* speech READ speech CONSTANT)

public:
    struct Services {
        std::shared_ptr<LessonRepository> lessons;
        std::shared_ptr<ScreenDialogs> dialogs;
        MouthAndEarsServices speech;
    };

    static constexpr int kSavedMessageMs = 2000;

    /// Starts the speech controller and reads the other lessons (for the title check) when shown.
    LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent = nullptr);
    ~LessonEditorWidgetController() override;

    const LessonPtr& lesson() const { return _lesson; }
    QString title() const { return _lessonTitleTEC; }
    QString description() const { return _lessonDescriptionTEC; }
    QString learningLang() const { return QString::fromStdString(_lesson->learningLang); }
    QString knownLang() const { return QString::fromStdString(_lesson->knownLang); }
    QList<QObject*> questions() const;
    QStringList lessonFindings() const { return _lessonFindings; }
    QString message() const { return _message; }
    bool saving() const { return _saving; }
    /// Something differs from what was opened or last saved.
    bool hasUnsavedChanges() const;
    LessonEditorSpeech* speech() const { return _speech; }
    /// Every finding of the lesson check, lesson and questions together.
    int findingCount() const { return _findingCount; }

    void setTitle(const QString& text);
    void setDescription(const QString& text);

    Q_INVOKABLE void addQuestion();
    Q_INVOKABLE void save();
    /// "Back": asks first only when something is unsaved.
    Q_INVOKABLE void back();

    QCoro::Task<> saveLesson();
    QCoro::Task<> leave();
    QCoro::Task<> deleteQuestion(QuestionPtr question);
    /// Reads the other lessons of the pair for the title check; a failure is logged.
    QCoro::Task<> loadOtherLessons();

signals:
    void titleChanged();
    void descriptionChanged();
    void questionsChanged();
    void lessonFindingsChanged();
    void messageChanged();
    void savingChanged();

protected:
    void onShown() override;

private:
    QCoro::Task<> _offerReload(std::string stateMessage);
    void _adoptLesson(const LessonPtr& stored);
    /// What is stored now, to tell whether anything is left to save.
    void _markSaved(const Lesson& stored);
    void _setSaving(bool saving);
    void _rebuildQuestionCards();
    QuestionEditorWidgetController* _makeQuestionCard(const QuestionPtr& question);
    void _showRecognizedAnswer();
    void _setMessage(const QString& message);
    void _runLint();

    LessonPtr _lesson;
    Services _services;
    QString _lessonTitleTEC;
    QString _lessonDescriptionTEC;
    LessonEditorSpeech* _speech;
    std::vector<QuestionEditorWidgetController*> _questionCards;
    std::vector<LessonPtr> _otherLessons;
    QStringList _lessonFindings;
    int _findingCount = 0;
    QString _message;
    QTimer _messageTimer;
    bool _saving = false;
    /// The edited lesson's key when it was opened, to leave it out of the other lessons.
    const std::string _openedKey = _lesson->makeUniqueId();
    std::string _savedJson;
};

} // namespace orvalo
