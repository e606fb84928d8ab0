#pragma once

#include "LessonModel/LessonGetResponse.h"
#include "LessonModel/LessonProgressStatus.h"
#include "TalkState.h"
#include "crudl/CrudlRepository.h"
#include "crudl/ProgressRepo.h"

#include <map>
#include <string>

namespace orvalo {

using LessonRepository = CrudlRepository<Lesson, LessonGetResponse>;

/// The state in which the learner picks a lesson by saying its title. Offers
/// the lessons of one language pair ranked by progress, and builds the chosen
/// lesson's question states together with its progress record.
class LessonSelectionTalkState : public TalkState,
                                 public std::enable_shared_from_this<LessonSelectionTalkState> {
public:
    /// Makes the state and starts the first load without waiting for it.
    static std::shared_ptr<LessonSelectionTalkState>
    create(TranslationPair sentence, std::string learningLang, std::string knownLang,
           std::shared_ptr<LessonRepository> lessonCrud, std::shared_ptr<ProgressRepo> progressRepo);

    const std::string learningLang;
    const std::string knownLang;
    TalkHook onLessonStarted;
    TalkHook onLessonFinished;

    /// One answer per offered lesson, in load order (the matching order).
    std::vector<std::pair<AnswerPtr, LessonPtr>> lessonsByAnswer;
    std::map<AnswerPtr, int> progressPercentByAnswer;
    /// The offered answers in display order: in progress (highest first), untouched, completed.
    std::vector<AnswerPtr> sortedAnswers;
    std::map<std::string, LessonProgressStatusPtr> progressByLessonId;
    LessonProgressStatusPtr currentProgress;
    /// Records whose save failed, by lesson id. Every load keeps them over the
    /// stored ones; they are saved again when a lesson ends and when the list
    /// reloads, and leave this map once a save succeeds.
    std::map<std::string, LessonProgressStatusPtr> unsavedProgress;

    QCoro::Task<> reloadAnswers() override;
    /// Percentages in the order of sortedAnswers.
    std::vector<int> getAnswerProgressPercent() const;
    /// The first question state of `lesson`, or this state for a lesson without questions.
    TalkStatePtr buildTalkStateForLesson(const LessonPtr& lesson);

    std::vector<AnswerPtr> answersToMatch() const override;
    TalkStatePtr nextStateFor(const AnswerPtr& answer) override;

private:
    LessonSelectionTalkState(TranslationPair sentence, std::string learningLang, std::string knownLang,
                             std::shared_ptr<LessonRepository> lessonCrud,
                             std::shared_ptr<ProgressRepo> progressRepo);

    QCoro::Task<> _loadLessonsFromAssets();
    LessonProgressStatusPtr _progressAlignedWith(const Lesson& lesson);
    static QCoro::Task<> _runIfAlive(std::weak_ptr<LessonSelectionTalkState> state,
                                     QCoro::Task<> (LessonSelectionTalkState::*hook)());
    QCoro::Task<> _startLesson();
    QCoro::Task<> _finishLesson();
    QCoro::Task<> _saveUnsavedProgress();

    std::shared_ptr<LessonRepository> _lessonCrud;
    std::shared_ptr<ProgressRepo> _progressRepo;
};

} // namespace orvalo
