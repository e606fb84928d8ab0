#include "LessonEditorWidgetController.h"

#include "LessonModel/LessonLint.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "crudl/RestErrors.h"

#include <QPointer>

#include <algorithm>

namespace orvalo {
namespace {

constexpr int kConflictStatus = 409;

std::string idText(const Lesson& lesson) { return lesson.id.value_or("null"); }

} // namespace

LessonEditorWidgetController::LessonEditorWidgetController(LessonPtr lesson, Services services, QObject* parent)
    : ScreenController(services.dialogs, parent), _lesson(std::move(lesson)), _services(std::move(services)),
      _lessonTitleTEC(QString::fromStdString(_lesson->title)),
      _lessonDescriptionTEC(QString::fromStdString(_lesson->description)),
      _speech(new LessonEditorSpeech(_lesson->learningLang,
                                     {_services.dialogs, _services.speech, [this] { close(); }}, this)) {
    log("LessonEditorWidget opened for lesson " + idText(*_lesson));
    _markSaved(*_lesson);
    connect(_speech, &LessonEditorSpeech::readyChanged, this, [this] {
        for (auto* card : _questionCards)
            card->setCanValidate(_speech->ready());
    });
    connect(_speech, &LessonEditorSpeech::recognizedPairChanged, this,
            &LessonEditorWidgetController::_showRecognizedAnswer);
    _messageTimer.setSingleShot(true);
    _messageTimer.setInterval(kSavedMessageMs);
    connect(&_messageTimer, &QTimer::timeout, this, [this] { _setMessage(QString()); });
    _rebuildQuestionCards();
}

void LessonEditorWidgetController::onShown() {
    startDetached(_speech->initializeAsr(), "Starting the speech controller");
    startDetached(loadOtherLessons(), "Reading the other lessons");
}

LessonEditorWidgetController::~LessonEditorWidgetController() {
    log("LessonEditorWidget closed");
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

QCoro::Task<> LessonEditorWidgetController::loadOtherLessons() {
    QPointer<LessonEditorWidgetController> self(this);
    const auto lessons = _services.lessons;
    const auto response = co_await lessons->getItems();
    if (!self)
        co_return;
    std::vector<LessonPtr> samePair;
    // The list holds the edited lesson too (a starter lesson has no id): it is no other lesson.
    std::copy_if(response->items.begin(), response->items.end(), std::back_inserter(samePair), [&](const auto& l) {
        return l->learningLang == self->_lesson->learningLang && l->knownLang == self->_lesson->knownLang &&
               l->makeUniqueId() != self->_openedKey;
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
    self->_setSaving(true);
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
    self->_setSaving(false);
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
    _markSaved(*stored);
    _runLint();
}

void LessonEditorWidgetController::_markSaved(const Lesson& stored) { _savedJson = stored.toJson().dump(); }

bool LessonEditorWidgetController::hasUnsavedChanges() const { return _lesson->toJson().dump() != _savedJson; }

void LessonEditorWidgetController::_setSaving(bool saving) {
    if (saving == _saving)
        return;
    _saving = saving;
    emit savingChanged();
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
    self->_speech->clearRecognizedPair();
    self->_rebuildQuestionCards();
}

QCoro::Task<> LessonEditorWidgetController::leave() {
    QPointer<LessonEditorWidgetController> self(this);
    const auto dialogs = _services.dialogs;
    const auto mouth = _speech->mouthAndEars();
    if (hasUnsavedChanges()) {
        auto asking = dialogs->confirm(
            QStringLiteral("Do you really want to exit teacher mode? Your unsaved changes will be lost."),
            QStringLiteral("Exit?"));
        const bool exit = co_await asking;
        if (!exit || !self)
            co_return;
    }
    co_await mouth->stopAll();
    if (self)
        self->close();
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
            run([&](auto& editor) { return editor.speech()->sayCallback(pair); }, "Saying a text");
        },
        [run](QuestionPtr asked) {
            run([&](auto& editor) { return editor.speech()->askQuestionCallback(asked); }, "Asking a question");
        },
        [run](AnswerPtr answer) {
            run([&](auto& editor) { return editor.speech()->onValidateAnswer(answer); }, "Validating an answer");
        },
        [self] {
            if (self)
                self->_runLint();
        }};
    auto* card = new QuestionEditorWidgetController(question, _services.dialogs, std::move(actions), this);
    card->setCanValidate(_speech->ready());
    card->setHighlightedAnswer(_speech->recognizedAnswerOf(question));
    return card;
}

void LessonEditorWidgetController::_showRecognizedAnswer() {
    for (auto* card : _questionCards)
        card->setHighlightedAnswer(_speech->recognizedAnswerOf(card->question()));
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

} // namespace orvalo
