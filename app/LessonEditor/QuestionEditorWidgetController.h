#pragma once

#include "AnswerEditorWidgetController.h"
#include "Async/ScreenDialogs.h"

#include "LessonModel/Question.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of QuestionEditorWidget.qml: a question's two ask texts and
/// one answer card per answer, edited in place in the record. Speaking,
/// listening and validating are the lesson editor's actions, handed down.
class QuestionEditorWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    Q_PROPERTY(QString askLearning READ askLearning WRITE setAskLearning NOTIFY askLearningChanged)
    Q_PROPERTY(QString askKnown READ askKnown WRITE setAskKnown NOTIFY askKnownChanged)
    /// AnswerEditorWidgetControllers, in the question's order.
    Q_PROPERTY(QList<QObject*> answers READ answers NOTIFY answersChanged)
    /// What the lesson check found in this question, one line each.
    Q_PROPERTY(QStringList findings READ findings NOTIFY findingsChanged)

public:
    struct Actions {
        /// Asks for confirmation and removes the question (the editor's job).
        std::function<void()> deleteQuestion;
        std::function<void(const TranslationPair&)> say;
        std::function<void(QuestionPtr)> askQuestion;
        std::function<void(AnswerPtr)> validate;
        CardEdits edits;
    };

    QuestionEditorWidgetController(QuestionPtr question, std::shared_ptr<ScreenDialogs> dialogs, Actions actions,
                                   QObject* parent = nullptr);

    const QuestionPtr& question() const { return _question; }
    QString askLearning() const { return _questionLearningLangTEC; }
    QString askKnown() const { return _questionKnownLangTEC; }
    QList<QObject*> answers() const;
    QStringList findings() const { return _findings; }

    void setAskLearning(const QString& text);
    void setAskKnown(const QString& text);
    /// "Say question and listen to answer".
    Q_INVOKABLE void askAndListen();
    /// "Delete question and its answers".
    Q_INVOKABLE void deleteQuestion();
    /// "Add Answer": one empty variant and an empty translation.
    Q_INVOKABLE void addAnswer();

    /// The answer card of exactly this record turns highlighted; null clears.
    void setHighlightedAnswer(const AnswerPtr& answer);
    void setCanValidate(bool canValidate);
    void setFindings(const QStringList& findings);
    /// Asks "Delete Answer" and removes the card's answer on "Yes".
    QCoro::Task<> deleteAnswer(AnswerPtr answer);

signals:
    void askLearningChanged();
    void askKnownChanged();
    void answersChanged();
    void findingsChanged();

private:
    AnswerEditorWidgetController* _makeAnswerCard(const AnswerPtr& answer);

    QuestionPtr _question;
    std::shared_ptr<ScreenDialogs> _dialogs;
    Actions _actions;
    QString _questionLearningLangTEC;
    QString _questionKnownLangTEC;
    std::vector<AnswerEditorWidgetController*> _answerCards;
    AnswerPtr _highlightedAnswer;
    bool _canValidate = false;
    QStringList _findings;
};

} // namespace orvalo
