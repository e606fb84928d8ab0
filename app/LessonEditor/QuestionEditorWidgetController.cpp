/*
 * Edits one question in place. The two ask texts are cached as QStrings for QML and written
 * through to the question's ask. Each answer gets a card built with the handed-down say, validate
 * and edits actions plus its own delete. Adding and deleting answers change the answer list and
 * the cards together, then report a reshape; text edits report a typed change naming the field.
 * Highlight and validation state are kept here so cards made later start with them.
 */
#include "QuestionEditorWidgetController.h"

#include "Async/DetachedTask.h"

#include <QPointer>

#include <algorithm>

namespace orvalo {

QuestionEditorWidgetController::QuestionEditorWidgetController(QuestionPtr question,
                                                               std::shared_ptr<ScreenDialogs> dialogs,
                                                               Actions actions, QObject* parent)
    : QObject(parent), _question(std::move(question)), _dialogs(std::move(dialogs)), _actions(std::move(actions)),
      _questionLearningLangTEC(QString::fromStdString(_question->ask->learningLang)),
      _questionKnownLangTEC(QString::fromStdString(_question->ask->knownLang)) {
    // One card per answer, in the question's order.
    for (const AnswerPtr& answer : _question->answers)
        _answerCards.push_back(_makeAnswerCard(answer));
}

AnswerEditorWidgetController* QuestionEditorWidgetController::_makeAnswerCard(const AnswerPtr& answer) {
    QPointer<QuestionEditorWidgetController> self(this);
    AnswerEditorWidgetController::Actions actions{
        [self, answer] {
            if (self)
                startDetached(self->deleteAnswer(answer), "Deleting an answer");
        },
        _actions.say, _actions.validate, _actions.edits};
    auto* card = new AnswerEditorWidgetController(answer, std::move(actions), this);
    card->setCanValidate(_canValidate);
    // Pointer comparison: only the card of that exact answer record is highlighted.
    card->setHighlighted(answer == _highlightedAnswer);
    return card;
}

QList<QObject*> QuestionEditorWidgetController::answers() const {
    return QList<QObject*>(_answerCards.begin(), _answerCards.end());
}

void QuestionEditorWidgetController::setAskLearning(const QString& text) {
    // Equal text returns early, so QML writing back the same value emits nothing and reports no
    // edit.
    if (text == _questionLearningLangTEC)
        return;
    _questionLearningLangTEC = text;
    _question->ask->learningLang = text.toStdString();
    emit askLearningChanged();
    // Reported after the record holds the new text, naming the question and its Ask field.
    _actions.edits.typed({_question, LintField::Ask, std::nullopt});
}

void QuestionEditorWidgetController::setAskKnown(const QString& text) {
    if (text == _questionKnownLangTEC)
        return;
    _questionKnownLangTEC = text;
    _question->ask->knownLang = text.toStdString();
    emit askKnownChanged();
    _actions.edits.typed({_question, LintField::AskTranslation, std::nullopt});
}

void QuestionEditorWidgetController::askAndListen() { _actions.askQuestion(_question); }

void QuestionEditorWidgetController::deleteQuestion() { _actions.deleteQuestion(); }

void QuestionEditorWidgetController::addAnswer() {
    auto answer = std::make_shared<Answer>();
    // The answer starts with one empty learning-language variant for the card to type into.
    answer->learningLang.emplace_back();
    _question->answers.push_back(answer);
    _answerCards.push_back(_makeAnswerCard(answer));
    emit answersChanged();
    _actions.edits.reshaped();
}

QCoro::Task<> QuestionEditorWidgetController::deleteAnswer(AnswerPtr answer) {
    QPointer<QuestionEditorWidgetController> self(this);
    const auto dialogs = _dialogs;
    const bool confirmed = co_await dialogs->confirm(QStringLiteral("Are you sure you want to delete this answer?"),
                                                     QStringLiteral("Delete Answer"));
    if (!confirmed || !self)
        co_return;
    // By record, not by position: the list may have changed while the dialog was open.
    auto& answers = self->_question->answers;
    // Looked up by pointer; if the answer is already gone, nothing changes.
    const auto found = std::find(answers.begin(), answers.end(), answer);
    if (found == answers.end())
        co_return;
    answers.erase(found);
    auto& cards = self->_answerCards;
    const auto card = std::find_if(cards.begin(), cards.end(), [&](auto* c) { return c->answer() == answer; });
    (*card)->deleteLater();
    cards.erase(card);
    emit self->answersChanged();
    self->_actions.edits.reshaped();
}

void QuestionEditorWidgetController::setHighlightedAnswer(const AnswerPtr& answer) {
    _highlightedAnswer = answer;
    for (auto* card : _answerCards)
        card->setHighlighted(answer && card->answer() == answer);
}

void QuestionEditorWidgetController::setCanValidate(bool canValidate) {
    // Stored so answer cards made later start with the same state.
    _canValidate = canValidate;
    for (auto* card : _answerCards)
        card->setCanValidate(canValidate);
}

void QuestionEditorWidgetController::setFindings(const QStringList& findings) {
    // Emits only when the findings actually change.
    if (findings == _findings)
        return;
    _findings = findings;
    emit findingsChanged();
}

} // namespace orvalo
