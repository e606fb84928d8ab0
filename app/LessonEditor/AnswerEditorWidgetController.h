#pragma once

#include "CardEdits.h"

#include "LessonModel/Answer.h"
#include "LessonModel/TranslationPair.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orvalo {

/// The controller of AnswerEditorWidget.qml: one answer's variants (the ways
/// a learner may say it) and its translation, edited in place in the record.
/// Speaking, validating and deleting are the actions its question card hands down.
class AnswerEditorWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its question card")
    /// The variant fields' texts. Changes only when rows are added or removed:
    /// typing goes through setVariant, whose field already shows the text.
    Q_PROPERTY(QStringList variants READ variants NOTIFY variantRowsChanged)
    Q_PROPERTY(bool canAddVariant READ canAddVariant NOTIFY variantRowsChanged)
    Q_PROPERTY(bool canSay READ canSay NOTIFY variantRowsChanged)
    Q_PROPERTY(QString knownLang READ knownLang WRITE setKnownLang NOTIFY knownLangChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(bool canValidate READ canValidate NOTIFY canValidateChanged)
    Q_PROPERTY(QString validateTooltip READ validateTooltip NOTIFY canValidateChanged)

public:
    /// An answer built in the editor has at most this many variants.
    static constexpr int kMaxVariants = 6;

    struct Actions {
        /// Asks for confirmation and removes the answer (its question card's job).
        std::function<void()> deleteAnswer;
        std::function<void(const TranslationPair&)> say;
        std::function<void(AnswerPtr)> validate;
        CardEdits edits;
    };

    AnswerEditorWidgetController(AnswerPtr answer, Actions actions, QObject* parent = nullptr);

    const AnswerPtr& answer() const { return _answer; }
    QStringList variants() const { return _variantTexts; }
    bool canAddVariant() const { return _variantTexts.size() < kMaxVariants; }
    bool canSay() const { return !_variantTexts.isEmpty(); }
    QString knownLang() const { return _knownLangText; }
    bool highlighted() const { return _highlighted; }
    bool canValidate() const { return _canValidate; }
    QString validateTooltip() const;

    Q_INVOKABLE void setVariant(int row, const QString& text);
    void setKnownLang(const QString& text);
    Q_INVOKABLE void onAddAnswerVariant();
    /// The first variant stays: an answer keeps at least one.
    Q_INVOKABLE void onDeleteAnswerVariant(int row);
    /// Says the first variant.
    Q_INVOKABLE void say();
    Q_INVOKABLE void validate();
    Q_INVOKABLE void deleteAnswer();

    void setHighlighted(bool highlighted);
    /// True once the speech synthesiser and recogniser are ready.
    void setCanValidate(bool canValidate);

signals:
    void variantRowsChanged();
    void knownLangChanged();
    void highlightedChanged();
    void canValidateChanged();

private:
    AnswerPtr _answer;
    Actions _actions;
    QStringList _variantTexts;
    QString _knownLangText;
    bool _highlighted = false;
    bool _canValidate = false;
};

} // namespace orvalo
