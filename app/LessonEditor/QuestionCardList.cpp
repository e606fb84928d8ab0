/*
 * Keeps one question card per question of the shared lesson record, in the record's order, and
 * changes record and cards together. Adding, deleting and rebuilding each emit questionsChanged
 * and then report a reshape through CardEdits. Speech state is pushed into the cards: readiness
 * switches validation and each recognized pair re-highlights answers. Card actions go through weak
 * pointers to this list and to the speech object, so an action arriving after either is gone does
 * nothing.
 */
#include "QuestionCardList.h"

#include "Async/DetachedTask.h"

#include <QPointer>

#include <algorithm>

namespace orvalo {

QuestionCardList::QuestionCardList(LessonPtr lesson, std::shared_ptr<ScreenDialogs> dialogs,
                                   LessonEditorSpeech* speech, CardEdits edits, QObject* parent)
    : QObject(parent), _lesson(std::move(lesson)), _dialogs(std::move(dialogs)), _speech(speech),
      _edits(std::move(edits)) {
    // A readiness change updates every existing card.
    connect(_speech, &LessonEditorSpeech::readyChanged, this, [this] {
        for (auto* card : _cards)
            card->setCanValidate(_speech->ready());
    });
    connect(_speech, &LessonEditorSpeech::recognizedPairChanged, this, &QuestionCardList::_showRecognizedAnswer);
    // Card i is made from questions[i]; setFindings relies on this pairing.
    for (const QuestionPtr& question : _lesson->questions)
        _cards.push_back(_makeCard(question));
}

QList<QObject*> QuestionCardList::questions() const { return QList<QObject*>(_cards.begin(), _cards.end()); }

void QuestionCardList::addQuestion() {
    auto question = std::make_shared<Question>();
    _lesson->questions.push_back(question);
    _cards.push_back(_makeCard(question));
    emit questionsChanged();
    _edits.reshaped();
}

QCoro::Task<> QuestionCardList::deleteQuestion(QuestionPtr question) {
    QPointer<QuestionCardList> self(this);
    const auto dialogs = _dialogs;
    const bool confirmed = co_await dialogs->confirm(
        QStringLiteral("Are you sure you want to delete this question?"), QStringLiteral("Delete Question"));
    if (!confirmed || !self)
        co_return;
    // By record, not by position: the list may have changed while the dialog was open.
    auto& questions = self->_lesson->questions;
    // Looked up by pointer; if the question is already gone, nothing changes.
    const auto found = std::find(questions.begin(), questions.end(), question);
    if (found == questions.end())
        co_return;
    questions.erase(found);
    auto& cards = self->_cards;
    const auto card = std::find_if(cards.begin(), cards.end(), [&](auto* c) { return c->question() == question; });
    (*card)->deleteLater();
    cards.erase(card);
    emit self->questionsChanged();
    self->_edits.reshaped();
}

void QuestionCardList::rebuild() {
    // Old cards are deleted later; new ones are built from the record's current questions.
    for (auto* card : _cards)
        card->deleteLater();
    _cards.clear();
    for (const QuestionPtr& question : _lesson->questions)
        _cards.push_back(_makeCard(question));
    emit questionsChanged();
    _edits.reshaped();
}

void QuestionCardList::setFindings(const std::vector<QStringList>& byQuestion) {
    // Pairs by index up to the shorter list: with 3 cards and 2 lists, card 2 keeps its earlier
    // findings.
    for (std::size_t i = 0; i < _cards.size() && i < byQuestion.size(); ++i)
        _cards[i]->setFindings(byQuestion[i]);
}

QuestionEditorWidgetController* QuestionCardList::_makeCard(const QuestionPtr& question) {
    QPointer<QuestionCardList> self(this);
    QPointer<LessonEditorSpeech> speech(_speech);
    // Starts the speech task only while the speech object still exists.
    const auto run = [speech](auto makeTask, const char* what) {
        if (speech)
            startDetached(makeTask(*speech), what);
    };
    // In field order: delete question, say, ask question, validate, edits.
    QuestionEditorWidgetController::Actions actions{
        [self, question] {
            if (self)
                startDetached(self->deleteQuestion(question), "Deleting a question");
        },
        [run](const TranslationPair& pair) {
            // The reference captures are safe: run calls this lambda at once, before the pair goes
            // out of scope.
            run([&](LessonEditorSpeech& s) { return s.sayCallback(pair); }, "Saying a text");
        },
        [run](QuestionPtr asked) {
            run([&](LessonEditorSpeech& s) { return s.askQuestionCallback(asked); }, "Asking a question");
        },
        [run](AnswerPtr answer) {
            run([&](LessonEditorSpeech& s) { return s.onValidateAnswer(answer); }, "Validating an answer");
        },
        _edits};
    auto* card = new QuestionEditorWidgetController(question, _dialogs, std::move(actions), this);
    // A new card starts with the current speech readiness and the highlighted answer heard for its
    // question.
    card->setCanValidate(_speech->ready());
    card->setHighlightedAnswer(_speech->recognizedAnswerOf(question));
    return card;
}

void QuestionCardList::_showRecognizedAnswer() {
    for (auto* card : _cards)
        card->setHighlightedAnswer(_speech->recognizedAnswerOf(card->question()));
}

} // namespace orvalo
