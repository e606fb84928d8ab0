/*
 * Runs the lesson check over the edited lesson together with the other lessons of its language
 * pair, and keeps only the findings about the edited lesson, split into lesson-level lines and one
 * list per question. A finding shows when one of its places maps to a field in the edited-field
 * set, or always once showAll was called. Card callbacks, typing, saving, forgetting edits and the
 * asynchronous load of other lessons each rerun the check. findingsChanged fires only when the
 * shown lists differ from the last run.
 */
#include "LessonCheckPresentation.h"

#include <QPointer>

#include <algorithm>

namespace orvalo {

LessonCheckPresentation::LessonCheckPresentation(LessonPtr lesson, std::shared_ptr<LessonRepository> lessons,
                                                 QObject* parent)
    : QObject(parent), _lesson(std::move(lesson)), _lessons(std::move(lessons)), _openedKey(_lesson->makeUniqueId()) {
    run();
}

CardEdits LessonCheckPresentation::cardEdits() {
    // Each callback checks the guarded pointer, so a card that outlives this check does nothing.
    QPointer<LessonCheckPresentation> self(this);
    return {[self](LessonField field) {
                if (self)
                    self->typed(std::move(field));
            },
            [self](AnswerPtr answer, std::size_t row) {
                if (!self)
                    return;
                // Rows are shifted before the rerun, so the edits of later variants stay shown on
                // the rows they moved to.
                self->_edited.removeVariant(answer, row);
                self->run();
            },
            [self] {
                if (self)
                    self->run();
            }};
}

void LessonCheckPresentation::typed(LessonField field) {
    _edited.add(std::move(field));
    run();
}

void LessonCheckPresentation::showAll() {
    _showingAll = true;
    run();
}

void LessonCheckPresentation::forgetEdits() {
    _edited.clear();
    _showingAll = false;
    run();
}

QCoro::Task<> LessonCheckPresentation::loadOtherLessons() {
    QPointer<LessonCheckPresentation> self(this);
    // The repository is copied to a local so it stays alive across the await even if this object
    // is destroyed meanwhile.
    const auto lessons = _lessons;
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
    self->run();
}

void LessonCheckPresentation::run() {
    std::vector<LessonPtr> lessons{_lesson};
    // The edited lesson is always index 0; an other lesson with the same id is left out so the
    // lesson is not checked against itself.
    for (const LessonPtr& other : _otherLessons)
        if (!_lesson->id || other->id != _lesson->id)
            lessons.push_back(other);
    std::vector<QStringList> byQuestion(_lesson->questions.size());
    QStringList aboutTheLesson;
    int count = 0;
    for (const LintWarning& warning : LessonLint::check(lessons)) {
        // Findings about other lessons are dropped; count still includes the edited lesson's
        // hidden findings.
        if (warning.lessonIndex != 0)
            continue;
        ++count;
        if (!_shows(warning))
            continue;
        const QString text = QString::fromStdString(warning.message);
        // A question index beyond the current questions falls back to the lesson-level list.
        if (warning.questionIndex && *warning.questionIndex < byQuestion.size())
            byQuestion[*warning.questionIndex].append(text);
        else
            aboutTheLesson.append(text);
    }
    // The count changes without a signal; only a change in the shown lists emits findingsChanged.
    _findingCount = count;
    if (aboutTheLesson == _lessonFindings && byQuestion == _questionFindings)
        return;
    _lessonFindings = std::move(aboutTheLesson);
    _questionFindings = std::move(byQuestion);
    emit findingsChanged();
}

bool LessonCheckPresentation::_shows(const LintWarning& warning) const {
    return _showingAll || std::any_of(warning.places.begin(), warning.places.end(),
                                      [&](const LintPlace& place) { return _edited.contains(_fieldOf(place)); });
}

LessonField LessonCheckPresentation::_fieldOf(const LintPlace& place) const {
    switch (place.field) {
    case LintField::Ask:
    case LintField::AskTranslation:
        // For these kinds the place's question (and, below, its answer) must be set; at() throws
        // when it names one the lesson no longer has.
        return {_lesson->questions.at(*place.question), place.field, std::nullopt};
    case LintField::Variant:
    case LintField::AnswerTranslation:
        return {_lesson->questions.at(*place.question)->answers.at(*place.answer), place.field, place.variant};
    case LintField::Language:
    case LintField::Title:
    case LintField::Description:
        break;
    }
    return {_lesson, place.field, std::nullopt};
}

} // namespace orvalo
