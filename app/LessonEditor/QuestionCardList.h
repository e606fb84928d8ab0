#pragma once

#include "CardEdits.h"
#include "LessonEditorSpeech.h"
#include "QuestionEditorWidgetController.h"

#include "Async/ScreenDialogs.h"
#include "LessonModel/Lesson.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace orvalo {

/// The lesson's question cards, one per question in the lesson's order: adding
/// questions, deleting one after asking, handing the cards the editor's speech
/// (say, ask and listen, validate once speech is ready, the heard answer
/// highlighted) and the lesson check's findings.
class QuestionCardList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    /// QuestionEditorWidgetControllers, in the lesson's order.
    Q_PROPERTY(QList<QObject*> questions READ questions NOTIFY questionsChanged)

public:
    /// `speech` outlives the list (both are children of the editor).
    QuestionCardList(LessonPtr lesson, std::shared_ptr<ScreenDialogs> dialogs, LessonEditorSpeech* speech,
                     CardEdits edits, QObject* parent = nullptr);

    QList<QObject*> questions() const;
    QuestionEditorWidgetController* card(std::size_t index) const { return _cards.at(index); }

    Q_INVOKABLE void addQuestion();
    /// Asks "Delete Question" and removes `question` and its card on "Yes".
    QCoro::Task<> deleteQuestion(QuestionPtr question);
    /// New cards for the record's questions, after it was replaced by its stored form.
    void rebuild();
    /// `byQuestion[i]` beside card i.
    void setFindings(const std::vector<QStringList>& byQuestion);

signals:
    void questionsChanged();

private:
    QuestionEditorWidgetController* _makeCard(const QuestionPtr& question);
    void _showRecognizedAnswer();

    LessonPtr _lesson;
    std::shared_ptr<ScreenDialogs> _dialogs;
    LessonEditorSpeech* _speech;
    CardEdits _edits;
    std::vector<QuestionEditorWidgetController*> _cards;
};

} // namespace orvalo
