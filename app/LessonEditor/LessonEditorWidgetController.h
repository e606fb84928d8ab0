#pragma once

#include "QuestionEditorWidgetController.h"

#include "Async/ScreenController.h"
#include "LessonModel/Lesson.h"
#include "MouthAndEars/ForegroundListening.h"
#include "MouthAndEars/MouthAndEars.h"
#include "MouthAndEars/MouthAndEarsStatusWidgetController.h"
#include "crudl/LessonCrud.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of LessonEditorWidget.qml: one lesson's title, description
/// and question cards, edited in place; speaking, asking a question and
/// listening for its answer, validating an answer by synthesis and
/// recognition; saving (create, then update); and the lesson check's findings
/// while the author types. Owns its speech controller and lesson service.
class LessonEditorWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString learningLang READ learningLang CONSTANT)
    Q_PROPERTY(QString knownLang READ knownLang CONSTANT)
    /// The recognised-speech box, always lower case.
    Q_PROPERTY(QString recognizedText READ recognizedText NOTIFY recognizedTextChanged)
    /// QuestionEditorWidgetControllers, in the lesson's order.
    Q_PROPERTY(QList<QObject*> questions READ questions NOTIFY questionsChanged)
    /// The lesson check's findings about the lesson itself (title, description, languages).
    Q_PROPERTY(QStringList lessonFindings READ lessonFindings NOTIFY lessonFindingsChanged)
    /// The short message bar ("Lesson saved."); empty when hidden.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(orvalo::MouthAndEarsStatusWidgetController* status READ status CONSTANT)

public:
    struct Services {
        std::shared_ptr<LessonRepository> lessons;
        std::shared_ptr<ScreenDialogs> dialogs;
        MouthAndEarsServices speech;
    };

    static constexpr int kSavedMessageMs = 2000;
    static constexpr int kHighlightMs = 3000;

    /// Starts the speech controller and reads the other lessons (for the title check) when shown.
    LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent = nullptr);
    ~LessonEditorWidgetController() override;

    const LessonPtr& lesson() const { return _lesson; }
    QString title() const { return _lessonTitleTEC; }
    QString description() const { return _lessonDescriptionTEC; }
    QString learningLang() const { return QString::fromStdString(_lesson->learningLang); }
    QString knownLang() const { return QString::fromStdString(_lesson->knownLang); }
    QString recognizedText() const { return _speechTextController; }
    QList<QObject*> questions() const;
    QStringList lessonFindings() const { return _lessonFindings; }
    QString message() const { return _message; }
    MouthAndEarsStatusWidgetController* status() const { return _status; }
    const std::shared_ptr<MouthAndEars>& mouthAndEars() const { return _mouthAndEars; }
    /// Every finding of the lesson check, lesson and questions together.
    int findingCount() const { return _findingCount; }

    void setTitle(const QString& text);
    void setDescription(const QString& text);

    Q_INVOKABLE void addQuestion();
    Q_INVOKABLE void save();
    Q_INVOKABLE void back();
    Q_INVOKABLE void settings();

    QCoro::Task<> saveLesson();
    QCoro::Task<> leave();
    QCoro::Task<> initializeAsr();
    QCoro::Task<> askQuestionCallback(QuestionPtr question);
    QCoro::Task<> sayCallback(TranslationPair pair);
    QCoro::Task<> onValidateAnswer(AnswerPtr answer);
    QCoro::Task<> deleteQuestion(QuestionPtr question);
    /// Reads the other lessons of the pair for the title check; a failure is logged.
    QCoro::Task<> loadOtherLessons();

signals:
    void titleChanged();
    void descriptionChanged();
    void recognizedTextChanged();
    void questionsChanged();
    void lessonFindingsChanged();
    void messageChanged();

protected:
    void onShown() override;

private:
    /// Starts listening; a recorder that cannot start is reported in a dialog.
    static QCoro::Task<> _listen(std::shared_ptr<MouthAndEars> mouth, std::function<void(const std::string&)> onPhrase,
                                 std::shared_ptr<ScreenDialogs> dialogs);
    QCoro::Task<> _offerReload(std::string stateMessage);
    void _adoptLesson(const LessonPtr& stored);
    void _rebuildQuestionCards();
    QuestionEditorWidgetController* _makeQuestionCard(const QuestionPtr& question);
    void _setShowRecognizedText(const QString& text);
    void _setRecognizedPair(QuestionPtr question, AnswerPtr answer);
    void _setMessage(const QString& message);
    void _runLint();
    void _onApplicationStateChanged(Qt::ApplicationState state);

    LessonPtr _lesson;
    Services _services;
    QString _lessonTitleTEC;
    QString _lessonDescriptionTEC;
    QString _speechTextController;
    std::shared_ptr<MouthAndEars> _mouthAndEars;
    ForegroundListening _foregroundListening;
    MouthAndEarsStatusWidgetController* _status;
    std::vector<QuestionEditorWidgetController*> _questionCards;
    QuestionPtr _recognizedQuestion;
    AnswerPtr _recognizedAnswer;
    std::vector<LessonPtr> _otherLessons;
    QStringList _lessonFindings;
    int _findingCount = 0;
    QString _message;
    QTimer _messageTimer;
    bool _speechReady = false;
    bool _saving = false;
};

} // namespace orvalo
