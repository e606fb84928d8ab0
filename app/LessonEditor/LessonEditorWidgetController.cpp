#include "LessonEditorWidgetController.h"

#include "LessonModel/LessonLint.h"
#include "LessonModel/LessonOperations.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "crudl/RestErrors.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace orvalo {
namespace {

constexpr int kConflictStatus = 409;

std::string idText(const Lesson& lesson) { return lesson.id.value_or("null"); }

// The offer of the missing recognition model, over the editor while it is open.
QCoro::Task<bool> offerModel(std::shared_ptr<ScreenDialogs> dialogs, QPointer<LessonEditorWidgetController> editor) {
    if (!editor)
        co_return false;
    auto offering = dialogs->offerModelDownload();
    co_return co_await offering;
}

} // namespace

LessonEditorWidgetController::LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent)
    : ScreenController(services.dialogs, parent), _lesson(std::move(lesson)), _services(std::move(services)),
      _lessonTitleTEC(QString::fromStdString(_lesson->title)),
      _lessonDescriptionTEC(QString::fromStdString(_lesson->description)),
      _status(new MouthAndEarsStatusWidgetController(this)) {
    log("LessonEditorWidget opened for lesson " + idText(*_lesson));
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &LessonEditorWidgetController::_onApplicationStateChanged);
    _status->setLevelDb(-100.0);
    QPointer<LessonEditorWidgetController> self(this);
    _mouthAndEars = std::make_shared<MouthAndEars>(
        [self](bool busy) {
            if (self)
                self->_status->setBusy(busy);
        },
        _lesson->learningLang,
        [self](double level) {
            if (self)
                self->_status->setLevelDb(level);
        },
        [self](MouthAndEarsState state) {
            log("LessonEditorWidget.mouthAndEarsStateChanged()...");
            if (self)
                self->_status->setState(state);
        },
        _services.speech);
    _mouthAndEars->setModelInstaller([self, dialogs = _services.dialogs] { return offerModel(dialogs, self); });
    _messageTimer.setSingleShot(true);
    _messageTimer.setInterval(kSavedMessageMs);
    connect(&_messageTimer, &QTimer::timeout, this, [this] { _setMessage(QString()); });
    _rebuildQuestionCards();
}

void LessonEditorWidgetController::onShown() {
    startDetached(initializeAsr(), "Starting the speech controller");
    startDetached(loadOtherLessons(), "Reading the other lessons");
}

LessonEditorWidgetController::~LessonEditorWidgetController() {
    log("LessonEditorWidget closed");
    _mouthAndEars->dispose();
}

QList<QObject*> LessonEditorWidgetController::questions() const {
    return QList<QObject*>(_questionCards.begin(), _questionCards.end());
}

void LessonEditorWidgetController::setTitle(const QString& text) {
    if (text == _lessonTitleTEC)
        return;
    _lessonTitleTEC = text;
    _lesson->title = text.toStdString();
    emit titleChanged();
    _runLint();
}

void LessonEditorWidgetController::setDescription(const QString& text) {
    if (text == _lessonDescriptionTEC)
        return;
    _lessonDescriptionTEC = text;
    _lesson->description = text.toStdString();
    emit descriptionChanged();
    _runLint();
}

void LessonEditorWidgetController::addQuestion() {
    auto question = std::make_shared<Question>();
    _lesson->questions.push_back(question);
    _questionCards.push_back(_makeQuestionCard(question));
    emit questionsChanged();
    _runLint();
}

void LessonEditorWidgetController::save() { startDetached(saveLesson(), "Saving the lesson"); }

void LessonEditorWidgetController::back() { startDetached(leave(), "Leaving the lesson editor"); }

void LessonEditorWidgetController::settings() {
    startDetached(_services.dialogs->showSpeechSettings(_mouthAndEars), "Opening the speech settings");
}

QCoro::Task<> LessonEditorWidgetController::initializeAsr() {
    QPointer<LessonEditorWidgetController> self(this);
    const auto mouth = _mouthAndEars;
    const auto dialogs = _services.dialogs;
    std::string failure;
    try {
        co_await mouth->initialize();
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (failure.empty()) {
        if (self) {
            self->_speechReady = true;
            for (auto* card : self->_questionCards)
                card->setCanValidate(true);
        }
        co_return;
    }
    log("Initialization error: " + failure);
    if (!self)
        co_return;
    co_await dialogs->showError(QStringLiteral("Initialization problem"), QString::fromStdString(failure));
    if (self)
        self->close();
}

QCoro::Task<> LessonEditorWidgetController::loadOtherLessons() {
    QPointer<LessonEditorWidgetController> self(this);
    const auto lessons = _services.lessons;
    const auto response = co_await lessons->getItems();
    if (!self)
        co_return;
    std::vector<LessonPtr> samePair;
    std::copy_if(response->items.begin(), response->items.end(), std::back_inserter(samePair), [&](const auto& l) {
        return l->learningLang == self->_lesson->learningLang && l->knownLang == self->_lesson->knownLang;
    });
    self->_otherLessons = std::move(samePair);
    self->_runLint();
}

QCoro::Task<> LessonEditorWidgetController::saveLesson() {
    if (_saving) {
        log("Save ignored: the previous save of this lesson still runs");
        co_return;
    }
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const auto lessons = _services.lessons;
    const LessonPtr lesson = _lesson;
    log("_lesson.id: " + idText(*lesson) + ", _lesson: " + lesson->toJson().dump());
    if (_findingCount > 0) {
        const bool saveAnyway = co_await dialogs->confirm(
            QStringLiteral("The lesson check found %1 problem(s), shown beside the fields and cards they concern. "
                           "Save anyway?")
                .arg(_findingCount),
            QStringLiteral("Save with problems?"));
        if (!saveAnyway || !self)
            co_return;
    }
    self->_saving = true;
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
        statusCode = caught.statusCode();
        failure = describeFailure(caught);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!self)
        co_return;
    self->_saving = false;
    if (failure.empty()) {
        self->_adoptLesson(stored);
        self->_setMessage(QStringLiteral("Lesson saved."));
        co_return;
    }
    log("Saving the lesson failed: " + failure);
    if (statusCode == kConflictStatus) {
        co_await self->_offerReload(failure);
        co_return;
    }
    co_await dialogs->showError(QStringLiteral("Failed to save Lesson"), QString::fromStdString(failure));
}

// The backend stored exactly what was sent and gave it an id and a version.
// Keeping our record (rather than switching to the reply) keeps whatever was
// typed while the save ran; the next save is an update with the reply's version.
void LessonEditorWidgetController::_adoptLesson(const LessonPtr& stored) {
    _lesson->id = stored->id;
    _lesson->version = stored->version;
    _runLint();
}

QCoro::Task<> LessonEditorWidgetController::_offerReload(std::string failure) {
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const auto lessons = _services.lessons;
    const std::string id = idText(*_lesson);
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
    log("Reloaded lesson " + id + " at version " + std::to_string(current->version.value_or(0)));
    self->_lesson = current;
    self->_lessonTitleTEC = QString::fromStdString(current->title);
    self->_lessonDescriptionTEC = QString::fromStdString(current->description);
    emit self->titleChanged();
    emit self->descriptionChanged();
    self->_setRecognizedPair(nullptr, nullptr);
    self->_rebuildQuestionCards();
}

QCoro::Task<> LessonEditorWidgetController::leave() {
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const auto mouth = _mouthAndEars;
    const bool exit = co_await dialogs->confirm(
        QStringLiteral("Do you really want to exit teacher mode? Your unsaved changes will be lost."),
        QStringLiteral("Exit?"));
    if (!exit || !self)
        co_return;
    co_await mouth->stopAll();
    if (self)
        self->close();
}

QCoro::Task<> LessonEditorWidgetController::askQuestionCallback(QuestionPtr question) {
    _setRecognizedPair(nullptr, nullptr);
    QPointer<LessonEditorWidgetController> self(this);
    const auto mouth = _mouthAndEars;
    auto onPhrase = [self, question, mouth](const std::string& phrase) {
        if (!self)
            return;
        self->_setShowRecognizedText(QString::fromStdString(phrase));
        const AnswerPtr match = LessonOperations::selectAnswerFromList(question->answers, phrase);
        if (!match)
            return;
        startDetached(mouth->stopListening(), "Stopping listening", mouth);
        self->_setRecognizedPair(question, match);
        QTimer::singleShot(kHighlightMs, self.data(), [self, match] {
            if (self && self->_recognizedAnswer == match)
                self->_setRecognizedPair(nullptr, nullptr);
        });
    };
    const auto dialogs = _services.dialogs;
    // Named: GCC 12 destroys the temporaries of a co_await expression twice, here
    // a completion holding the speech controller.
    auto speaking = mouth->speak(question->ask->learningLang,
                                 [self, mouth, onPhrase, dialogs](const std::optional<std::string>& failure) {
                                     if (failure)
                                         startDetached(dialogs->showError(QStringLiteral("Speaking failed"),
                                                                          QString::fromStdString(*failure)),
                                                       "Showing a speaking failure", dialogs);
                                     else if (self)
                                         self->_foregroundListening.listen([mouth, onPhrase, dialogs] {
                                             startDetached(_listen(mouth, onPhrase, dialogs),
                                                           "Listening for an answer", mouth);
                                         });
                                 });
    co_await speaking;
}

QCoro::Task<> LessonEditorWidgetController::_listen(std::shared_ptr<MouthAndEars> mouth,
                                                    std::function<void(const std::string&)> onPhrase,
                                                    std::shared_ptr<ScreenDialogs> dialogs) {
    std::string failure;
    try {
        co_await mouth->startListening(std::move(onPhrase));
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!failure.empty())
        co_await dialogs->showError(QStringLiteral("Listening failed"), QString::fromStdString(failure));
}

QCoro::Task<> LessonEditorWidgetController::sayCallback(TranslationPair pair) {
    const auto mouth = _mouthAndEars;
    co_await mouth->speak(pair.learningLang);
}

QCoro::Task<> LessonEditorWidgetController::onValidateAnswer(AnswerPtr answer) {
    _setRecognizedPair(nullptr, nullptr);
    QPointer<LessonEditorWidgetController> self(this);
    const auto mouth = _mouthAndEars;
    const auto dialogs = _services.dialogs;
    co_await mouth->stopAll();
    if (!self)
        co_return;
    self->_setShowRecognizedText(QString());
    std::string text;
    for (const std::string& variant : answer->learningLang)
        text += (text.empty() ? "" : ". ") + variant;
    TtsAndAsrResult result;
    std::string failure;
    try {
        result = co_await mouth->ttsAndAsr(text);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!failure.empty()) {
        log("Validation could not run: " + failure);
        co_await dialogs->showError(QStringLiteral("Validation failed"), QString::fromStdString(failure));
        co_return;
    }
    if (self)
        self->_setShowRecognizedText(QString::fromStdString(result.text));
    const bool passed = LessonOperations::selectAnswerFromList({answer}, result.text) != nullptr;
    log(std::string("VALID?: ") + (passed ? "true" : "false"));
    startDetached(passed ? dialogs->showError(QStringLiteral("Validation successful"),
                                              QStringLiteral("Sentence was recognized."))
                         : dialogs->showError(QStringLiteral("Validation failed"),
                                              QStringLiteral("Validation failed. Sentence couldn't be recognized.")),
                  "Showing the validation result", dialogs);
}

QCoro::Task<> LessonEditorWidgetController::deleteQuestion(QuestionPtr question) {
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const bool confirmed = co_await dialogs->confirm(
        QStringLiteral("Are you sure you want to delete this question?"), QStringLiteral("Delete Question"));
    if (!confirmed || !self)
        co_return;
    // By record, not by position: the list may have changed while the dialog was open.
    auto& questions = self->_lesson->questions;
    const auto found = std::find(questions.begin(), questions.end(), question);
    if (found == questions.end())
        co_return;
    questions.erase(found);
    auto& cards = self->_questionCards;
    const auto card = std::find_if(cards.begin(), cards.end(), [&](auto* c) { return c->question() == question; });
    (*card)->deleteLater();
    cards.erase(card);
    emit self->questionsChanged();
    self->_runLint();
}

void LessonEditorWidgetController::_rebuildQuestionCards() {
    for (auto* card : _questionCards)
        card->deleteLater();
    _questionCards.clear();
    for (const QuestionPtr& question : _lesson->questions)
        _questionCards.push_back(_makeQuestionCard(question));
    emit questionsChanged();
    _runLint();
}

QuestionEditorWidgetController* LessonEditorWidgetController::_makeQuestionCard(const QuestionPtr& question) {
    QPointer<LessonEditorWidgetController> self(this);
    const auto run = [self](auto makeTask, const char* what) {
        if (self)
            startDetached(makeTask(*self), what);
    };
    QuestionEditorWidgetController::Actions actions{
        [run, question] { run([&](auto& editor) { return editor.deleteQuestion(question); }, "Deleting a question"); },
        [run](const TranslationPair& pair) {
            run([&](auto& editor) { return editor.sayCallback(pair); }, "Saying a text");
        },
        [run](QuestionPtr asked) {
            run([&](auto& editor) { return editor.askQuestionCallback(asked); }, "Asking a question");
        },
        [run](AnswerPtr answer) {
            run([&](auto& editor) { return editor.onValidateAnswer(answer); }, "Validating an answer");
        },
        [self] {
            if (self)
                self->_runLint();
        }};
    auto* card = new QuestionEditorWidgetController(question, _services.dialogs, std::move(actions), this);
    card->setCanValidate(_speechReady);
    card->setHighlightedAnswer(question == _recognizedQuestion ? _recognizedAnswer : nullptr);
    return card;
}

void LessonEditorWidgetController::_setShowRecognizedText(const QString& text) {
    const QString lower = text.toLower();
    if (lower == _speechTextController)
        return;
    _speechTextController = lower;
    emit recognizedTextChanged();
}

void LessonEditorWidgetController::_setRecognizedPair(QuestionPtr question, AnswerPtr answer) {
    _recognizedQuestion = std::move(question);
    _recognizedAnswer = std::move(answer);
    for (auto* card : _questionCards)
        card->setHighlightedAnswer(card->question() == _recognizedQuestion ? _recognizedAnswer : nullptr);
}

void LessonEditorWidgetController::_setMessage(const QString& message) {
    if (!message.isEmpty())
        _messageTimer.start();
    if (message == _message)
        return;
    _message = message;
    emit messageChanged();
}

void LessonEditorWidgetController::_runLint() {
    std::vector<LessonPtr> lessons{_lesson};
    for (const LessonPtr& other : _otherLessons)
        if (!_lesson->id || other->id != _lesson->id)
            lessons.push_back(other);
    std::vector<QStringList> byQuestion(_lesson->questions.size());
    QStringList lessonFindings;
    int count = 0;
    for (const LintWarning& warning : LessonLint::check(lessons)) {
        if (warning.lessonIndex != 0)
            continue;
        ++count;
        const QString text = QString::fromStdString(warning.message);
        if (warning.questionIndex && *warning.questionIndex < byQuestion.size())
            byQuestion[*warning.questionIndex].append(text);
        else
            lessonFindings.append(text);
    }
    _findingCount = count;
    for (std::size_t i = 0; i < _questionCards.size() && i < byQuestion.size(); ++i)
        _questionCards[i]->setFindings(byQuestion[i]);
    if (lessonFindings != _lessonFindings) {
        _lessonFindings = lessonFindings;
        emit lessonFindingsChanged();
    }
}

void LessonEditorWidgetController::_onApplicationStateChanged(Qt::ApplicationState state) {
    _foregroundListening.applicationStateChanged(state, *_mouthAndEars);
}

} // namespace orvalo
