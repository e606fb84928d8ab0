/*
 * Owns the editor's speech controller, built with callbacks that forward busy state, input level
 * and state to the status view through a guarded pointer, and disposed in the destructor.
 * initializeAsr sets ready once the controller has started; on failure it shows a dialog and then
 * closes the editor. Asking a question speaks it and then hands the start of listening to the
 * foreground listener; each heard phrase updates the recognised text, and a phrase that matches an
 * answer stops listening and highlights that answer for a set time. Validation stops all speech,
 * synthesises and recognises the answer's variants, and reports the outcome in a dialog.
 */
#include "LessonEditorSpeech.h"

#include "Async/DetachedTask.h"
#include "LessonModel/LessonOperations.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace orvalo {
namespace {

QCoro::Task<> showError(std::shared_ptr<ScreenDialogs> dialogs, QString title, std::string message) {
    // Named: GCC 12 destroys the temporaries of a co_await expression twice.
    auto showing = dialogs->showError(std::move(title), QString::fromStdString(message));
    co_await showing;
}

} // namespace

LessonEditorSpeech::LessonEditorSpeech(std::string learningLang, Services services, QObject* parent)
    : QObject(parent), _dialogs(std::move(services.dialogs)), _close(std::move(services.close)),
      _highlight(services.highlight),
      _status(new MouthAndEarsStatusWidgetController(this)) {
    // Without a QGuiApplication, application state changes are not followed.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &LessonEditorSpeech::_onApplicationStateChanged);
    // The level shows -100 dB until the controller reports one.
    _status->setLevelDb(-100.0);
    QPointer<LessonEditorSpeech> self(this);
    _mouthAndEars = std::make_shared<MouthAndEars>(
        [self](bool busy) {
            if (self)
                self->_status->setBusy(busy);
        },
        std::move(learningLang),
        [self](double level) {
            if (self)
                self->_status->setLevelDb(level);
        },
        [self](MouthAndEarsState state) {
            log("LessonEditorWidget.mouthAndEarsStateChanged()...");
            if (self)
                self->_status->setState(state);
        },
        std::move(services.speech));
    // The installer gets a null parent once this object is gone; the copied dialogs pointer keeps
    // the dialogs alive.
    _mouthAndEars->setModelInstaller([self, dialogs = _dialogs] { return offerModelWhileOpen(dialogs, self.data()); });
}

// The controller is shared with running coroutines that hold their own copies, so it may outlive
// this object; dispose runs here regardless.
LessonEditorSpeech::~LessonEditorSpeech() { _mouthAndEars->dispose(); }

AnswerPtr LessonEditorSpeech::recognizedAnswerOf(const QuestionPtr& question) const {
    return question == _recognizedQuestion ? _recognizedAnswer : nullptr;
}

void LessonEditorSpeech::clearRecognizedPair() { _setRecognizedPair(nullptr, nullptr); }

void LessonEditorSpeech::settings() {
    startDetached(_dialogs->showSpeechSettings(_mouthAndEars), "Opening the speech settings");
}

QCoro::Task<> LessonEditorSpeech::initializeAsr() {
    QPointer<LessonEditorSpeech> self(this);
    // Members are copied to locals before the await, because this object may be destroyed while it
    // waits; afterwards only the locals and the guarded pointer are used.
    const auto mouth = _mouthAndEars;
    const auto dialogs = _dialogs;
    const auto close = _close;
    std::string failure;
    try {
        auto starting = mouth->initialize();
        co_await starting;
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (failure.empty()) {
        if (self) {
            self->_ready = true;
            emit self->readyChanged();
        }
        co_return;
    }
    log("Initialization error: " + failure);
    if (!self)
        co_return;
    auto telling = showError(dialogs, QStringLiteral("Initialization problem"), failure);
    co_await telling;
    // The editor is closed only if this object is still alive after the dialog.
    if (self)
        close();
}

QCoro::Task<> LessonEditorSpeech::askQuestionCallback(QuestionPtr question) {
    // A new question clears the previous question's highlight.
    _setRecognizedPair(nullptr, nullptr);
    QPointer<LessonEditorSpeech> self(this);
    const auto mouth = _mouthAndEars;
    // The controller keeps these handlers while it listens: they must not hold it.
    const std::weak_ptr<MouthAndEars> weakMouth = mouth;
    const auto dialogs = _dialogs;
    auto onPhrase = [self, question](const std::string& phrase) {
        if (self)
            self->_heard(question, phrase);
    };
    auto speaking = mouth->speak(question->ask->learningLang,
                                 [self, weakMouth, onPhrase, dialogs](const std::optional<std::string>& failure) {
                                     // A failed speak shows a detached dialog and does not listen;
                                     // otherwise the start of listening goes to
                                     // _foregroundListening, and that start holds the controller
                                     // only weakly.
                                     if (failure)
                                         startDetached(showError(dialogs, QStringLiteral("Speaking failed"), *failure),
                                                       "Showing a speaking failure", dialogs);
                                     else if (self)
                                         self->_foregroundListening.listen([weakMouth, onPhrase, dialogs] {
                                             startDetached(_listen(weakMouth, onPhrase, dialogs),
                                                           "Listening for an answer");
                                         });
                                 });
    co_await speaking;
}

QCoro::Task<> LessonEditorSpeech::_listen(std::weak_ptr<MouthAndEars> weakMouth,
                                          std::function<void(const std::string&)> onPhrase,
                                          std::shared_ptr<ScreenDialogs> dialogs) {
    std::string failure;
    // When the controller is already freed, nothing starts and no dialog is shown.
    if (const auto mouth = weakMouth.lock()) {
        try {
            auto listening = mouth->startListening(std::move(onPhrase));
            co_await listening;
        } catch (const std::exception& caught) {
            failure = describeFailure(caught);
        }
    }
    if (!failure.empty()) {
        auto telling = showError(dialogs, QStringLiteral("Listening failed"), failure);
        co_await telling;
    }
}

void LessonEditorSpeech::_heard(const QuestionPtr& question, const std::string& phrase) {
    // Every phrase is shown, whether it matches or not.
    _setShowRecognizedText(QString::fromStdString(phrase));
    const AnswerPtr match = LessonOperations::selectAnswerFromList(question->answers, phrase);
    if (!match)
        return;
    // Listening stops at the first match, so later phrases cannot replace the answer.
    startDetached(_mouthAndEars->stopListening(), "Stopping listening", _mouthAndEars);
    _setRecognizedPair(question, match);
    QTimer::singleShot(_highlight, this, [this, match] {
        // The pair is cleared only if the same answer is still highlighted, so an earlier timer
        // never clears a newer match; with this as context, the timer is dropped if the object is
        // destroyed.
        if (_recognizedAnswer == match)
            _setRecognizedPair(nullptr, nullptr);
    });
}

QCoro::Task<> LessonEditorSpeech::sayCallback(TranslationPair pair) {
    const auto mouth = _mouthAndEars;
    auto speaking = mouth->speak(pair.learningLang);
    co_await speaking;
}

QCoro::Task<> LessonEditorSpeech::onValidateAnswer(AnswerPtr answer) {
    _setRecognizedPair(nullptr, nullptr);
    QPointer<LessonEditorSpeech> self(this);
    const auto mouth = _mouthAndEars;
    const auto dialogs = _dialogs;
    // Any speaking or listening in progress is stopped before the check starts.
    auto stopping = mouth->stopAll();
    co_await stopping;
    if (!self)
        co_return;
    self->_setShowRecognizedText(QString());
    std::string text;
    // Variants are joined with ". ": for example, hola and buenos días give "hola. buenos días".
    for (const std::string& variant : answer->learningLang)
        text += (text.empty() ? "" : ". ") + variant;
    TtsAndAsrResult result;
    std::string failure;
    try {
        auto checking = mouth->ttsAndAsr(text);
        result = co_await checking;
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    // Even when this object is gone, the failure is still logged and shown through the local
    // dialogs pointer.
    if (!failure.empty()) {
        log("Validation could not run: " + failure);
        auto telling = showError(dialogs, QStringLiteral("Validation failed"), failure);
        co_await telling;
        co_return;
    }
    if (self)
        self->_setShowRecognizedText(QString::fromStdString(result.text));
    // The check passes when the recognised text selects this answer from a list that holds only
    // it.
    const bool passed = LessonOperations::selectAnswerFromList({answer}, result.text) != nullptr;
    log(std::string("VALID?: ") + (passed ? "true" : "false"));
    // Both outcomes use the error dialog and differ only in title and message.
    startDetached(passed ? showError(dialogs, QStringLiteral("Validation successful"), "Sentence was recognized.")
                         : showError(dialogs, QStringLiteral("Validation failed"),
                                     "Validation failed. Sentence couldn't be recognized."),
                  "Showing the validation result", dialogs);
}

void LessonEditorSpeech::_setShowRecognizedText(const QString& text) {
    // The text is stored in lower case; a text that equals the current one after lowering emits
    // nothing.
    const QString lower = text.toLower();
    if (lower == _recognizedText)
        return;
    _recognizedText = lower;
    emit recognizedTextChanged();
}

void LessonEditorSpeech::_setRecognizedPair(QuestionPtr question, AnswerPtr answer) {
    _recognizedQuestion = std::move(question);
    _recognizedAnswer = std::move(answer);
    // Emits even when the pair is unchanged.
    emit recognizedPairChanged();
}

void LessonEditorSpeech::_onApplicationStateChanged(Qt::ApplicationState state) {
    _foregroundListening.applicationStateChanged(state, *_mouthAndEars);
}

} // namespace orvalo
