#pragma once

#include "Async/ScreenDialogs.h"
#include "LessonModel/Question.h"
#include "MouthAndEars/ForegroundListening.h"
#include "MouthAndEars/MouthAndEars.h"
#include "MouthAndEars/MouthAndEarsStatusWidgetController.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orvalo {

/// The lesson editor's speech: its speech controller from start to disposal and
/// the status view over it; saying a text; asking a question and telling which
/// answer was heard; validating an answer by synthesis and recognition; the
/// speech settings. The callbacks it hands the speech controller hold the
/// controller weakly, so closing the editor frees the controller and its devices.
class LessonEditorSpeech : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    /// The recognised-speech box, always lower case.
    Q_PROPERTY(QString recognizedText READ recognizedText NOTIFY recognizedTextChanged)
    Q_PROPERTY(orvalo::MouthAndEarsStatusWidgetController* status READ status CONSTANT)

public:
    struct Services {
        std::shared_ptr<ScreenDialogs> dialogs;
        MouthAndEarsServices speech;
        /// Takes the editor off the screen; called when speech cannot start.
        std::function<void()> close;
        /// How long the answer heard stays highlighted.
        std::chrono::milliseconds highlight;
    };

    /// Makes the speech controller for `learningLang`; initializeAsr() starts it.
    LessonEditorSpeech(std::string learningLang, Services services, QObject* parent = nullptr);
    ~LessonEditorSpeech() override;

    QString recognizedText() const { return _recognizedText; }
    MouthAndEarsStatusWidgetController* status() const { return _status; }
    const std::shared_ptr<MouthAndEars>& mouthAndEars() const { return _mouthAndEars; }
    /// True once the speech controller has started: answers can be validated.
    bool ready() const { return _ready; }
    /// The answer of `question` heard last, to highlight; null for every other question.
    AnswerPtr recognizedAnswerOf(const QuestionPtr& question) const;
    void clearRecognizedPair();

    /// Opens the voice and speed dialog.
    Q_INVOKABLE void settings();

    /// Starts the speech controller; when it cannot start, says why and closes the editor.
    QCoro::Task<> initializeAsr();
    /// Says the question, then listens until one of its answers is heard.
    QCoro::Task<> askQuestionCallback(QuestionPtr question);
    QCoro::Task<> sayCallback(TranslationPair pair);
    /// Recognises the answer's variants as synthesised speech and says whether they were understood.
    QCoro::Task<> onValidateAnswer(AnswerPtr answer);

signals:
    void recognizedTextChanged();
    void readyChanged();
    void recognizedPairChanged();

private:
    /// Starts listening; a recorder that cannot start is reported in a dialog.
    static QCoro::Task<> _listen(std::weak_ptr<MouthAndEars> weakMouth,
                                 std::function<void(const std::string&)> onPhrase,
                                 std::shared_ptr<ScreenDialogs> dialogs);
    void _heard(const QuestionPtr& question, const std::string& phrase);
    void _setShowRecognizedText(const QString& text);
    void _setRecognizedPair(QuestionPtr question, AnswerPtr answer);
    void _onApplicationStateChanged(Qt::ApplicationState state);

    std::shared_ptr<ScreenDialogs> _dialogs;
    std::function<void()> _close;
    std::chrono::milliseconds _highlight;
    MouthAndEarsStatusWidgetController* _status;
    std::shared_ptr<MouthAndEars> _mouthAndEars;
    ForegroundListening _foregroundListening;
    QString _recognizedText;
    QuestionPtr _recognizedQuestion;
    AnswerPtr _recognizedAnswer;
    bool _ready = false;
};

} // namespace orvalo
