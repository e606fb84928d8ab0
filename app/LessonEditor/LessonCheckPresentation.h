#pragma once

#include "CardEdits.h"
#include "EditedFields.h"

#include "LessonModel/Lesson.h"
#include "crudl/LessonCrud.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace orvalo {

/// The lesson check while the author types: runs it over the edited lesson and
/// the other lessons of its pair, and shows a finding only once a text it is
/// about was typed into, or every finding once "Save" was pressed, so that a
/// new lesson does not open covered in complaints about fields nobody filled yet.
class LessonCheckPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson editor")
    /// The shown findings about the lesson itself (title, description, languages).
    Q_PROPERTY(QStringList lessonFindings READ lessonFindings NOTIFY findingsChanged)

public:
    LessonCheckPresentation(LessonPtr lesson, std::shared_ptr<LessonRepository> lessons, QObject* parent = nullptr);

    QStringList lessonFindings() const { return _lessonFindings; }
    /// The shown findings beside each question card, in the lesson's order.
    const std::vector<QStringList>& questionFindings() const { return _questionFindings; }
    /// Every finding, shown or not.
    int findingCount() const { return _findingCount; }
    /// What the cards report, wired to this check; it holds the check weakly.
    CardEdits cardEdits();

    void typed(LessonField field);
    void run();
    /// "Save" was pressed: every finding shows from now on.
    void showAll();
    /// The lesson was replaced by its stored form: nothing shown was typed here.
    void forgetEdits();
    /// Reads the other lessons of the pair for the title check; a failure is logged by the caller.
    QCoro::Task<> loadOtherLessons();

signals:
    void findingsChanged();

private:
    bool _shows(const LintWarning& warning) const;
    LessonField _fieldOf(const LintPlace& place) const;

    LessonPtr _lesson;
    std::shared_ptr<LessonRepository> _lessons;
    /// The edited lesson's key when it was opened, to leave it out of the other lessons.
    const std::string _openedKey;
    std::vector<LessonPtr> _otherLessons;
    EditedFields _edited;
    bool _showingAll = false;
    QStringList _lessonFindings;
    std::vector<QStringList> _questionFindings;
    int _findingCount = 0;
};

} // namespace orvalo
