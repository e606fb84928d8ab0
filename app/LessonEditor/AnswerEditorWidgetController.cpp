/*
 * Edits one answer of a lesson for the editor's view: each change updates both the view's copy of
 * the text and the shared answer object, then reports itself through the Actions callbacks. The
 * view's variant list and the answer's learningLang keep the same length and order, so a row means
 * the same variant in both.
 */
#include "AnswerEditorWidgetController.h"

namespace orvalo {

AnswerEditorWidgetController::AnswerEditorWidgetController(AnswerPtr answer, Actions actions, QObject* parent)
    : QObject(parent), _answer(std::move(answer)), _actions(std::move(actions)),
      _knownLangText(QString::fromStdString(_answer->knownLang)) {
    for (const std::string& variant : _answer->learningLang)
        _variantTexts.append(QString::fromStdString(variant));
}

QString AnswerEditorWidgetController::validateTooltip() const {
    return _canValidate ? QStringLiteral("Validate answer: espeak-ng synthesises it and the recogniser must "
                                         "understand that speech as this answer")
                        : QStringLiteral("Validate answer: waits for the speech synthesiser and recogniser to start");
}

// Out-of-range rows and unchanged text are ignored; no signal is sent since the view already holds
// the typed text, and the edit is reported with its field and row.
void AnswerEditorWidgetController::setVariant(int row, const QString& text) {
    if (row < 0 || row >= _variantTexts.size() || _variantTexts[row] == text)
        return;
    _variantTexts[row] = text;
    _answer->learningLang[static_cast<std::size_t>(row)] = text.toStdString();
    _actions.edits.typed({_answer, LintField::Variant, static_cast<std::size_t>(row)});
}

void AnswerEditorWidgetController::setKnownLang(const QString& text) {
    if (text == _knownLangText)
        return;
    _knownLangText = text;
    _answer->knownLang = text.toStdString();
    emit knownLangChanged();
    _actions.edits.typed({_answer, LintField::AnswerTranslation, std::nullopt});
}

void AnswerEditorWidgetController::onAddAnswerVariant() {
    if (!canAddVariant())
        return;
    _variantTexts.append(QString());
    _answer->learningLang.emplace_back();
    emit variantRowsChanged();
    _actions.edits.reshaped();
}

void AnswerEditorWidgetController::onDeleteAnswerVariant(int row) {
    // Row 0 is never deleted, so an answer always keeps the first variant that say reads.
    if (row < 1 || row >= _variantTexts.size())
        return;
    _variantTexts.removeAt(row);
    // Removed from both lists at the same row, keeping them aligned before the callback hears of
    // it.
    _answer->learningLang.erase(_answer->learningLang.begin() + row);
    emit variantRowsChanged();
    _actions.edits.variantRemoved(_answer, static_cast<std::size_t>(row));
}

void AnswerEditorWidgetController::say() {
    if (!canSay())
        return;
    TranslationPair pair;
    // Speaks the first variant together with the known-language translation.
    pair.learningLang = _answer->learningLang.front();
    pair.knownLang = _answer->knownLang;
    _actions.say(pair);
}

void AnswerEditorWidgetController::validate() {
    // Ignored until setCanValidate(true) has said the synthesiser and recogniser are ready.
    if (_canValidate)
        _actions.validate(_answer);
}

void AnswerEditorWidgetController::deleteAnswer() { _actions.deleteAnswer(); }

void AnswerEditorWidgetController::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    emit highlightedChanged();
}

void AnswerEditorWidgetController::setCanValidate(bool canValidate) {
    if (canValidate == _canValidate)
        return;
    _canValidate = canValidate;
    emit canValidateChanged();
}

} // namespace orvalo
