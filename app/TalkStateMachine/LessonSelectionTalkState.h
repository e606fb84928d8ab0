#pragma once

#include "LessonModel/LessonGetResponse.h"
#include "LessonModel/LessonProgressStatus.h"
#include "ReviewAgenda.h"
#include "TalkState.h"
#include "crudl/CrudlRepository.h"
#include "crudl/ProgressOutbox.h"
#include "crudl/ProgressRepo.h"

#include <map>
#include <set>
#include <string>

namespace orvalo {

using LessonRepository = CrudlRepository<Lesson, LessonGetResponse>;

/// The state in which the learner picks a lesson by saying its title. Offers
/// the lessons of one language pair ranked by progress, and builds the chosen
/// lesson's question states together with its progress record. When phrases
/// are due it also offers a review: their questions, asked from their own
/// lessons and recorded in those lessons' progress records.
class LessonSelectionTalkState : public TalkState,
                                 public std::enable_shared_from_this<LessonSelectionTalkState> {
public:
    /// Makes the state and starts the first load without waiting for it.
    static std::shared_ptr<LessonSelectionTalkState>
    create(TranslationPair sentence, std::string learningLang, std::string knownLang,
           std::shared_ptr<LessonRepository> lessonCrud, std::shared_ptr<ProgressRepo> progressRepo,
           std::shared_ptr<ProgressOutbox> unsentProgress);

    const std::string learningLang;
    const std::string knownLang;
    TalkHook onLessonStarted;
    TalkHook onLessonFinished;
    /// Where the due phrases come from; none offers no review.
    std::shared_ptr<const ReviewAgenda> reviewAgenda;

    static constexpr std::size_t kMaxReviewQuestions = 20;

    /// One answer per offered lesson, in load order (the matching order).
    std::vector<std::pair<AnswerPtr, LessonPtr>> lessonsByAnswer;
    std::map<AnswerPtr, int> progressPercentByAnswer;
    /// The offered answers in display order: in progress (highest first), untouched, completed.
    std::vector<AnswerPtr> sortedAnswers;
    std::map<std::string, LessonProgressStatusPtr> progressByLessonId;
    LessonProgressStatusPtr currentProgress;
    /// The answer that starts a review ("Review" in the learning language),
    /// shown before the lessons; none while nothing is due.
    AnswerPtr reviewAnswer;
    /// The due phrases whose question is still in an offered lesson; a review asks the first kMaxReviewQuestions.
    std::size_t duePhraseCount = 0;
    /// The records of the lessons the review in play asks from; empty during a lesson.
    std::vector<LessonProgressStatusPtr> reviewProgress;

    QCoro::Task<> reloadAnswers() override;
    /// A save failed and its record is still kept for the next try.
    bool hasProgressWhoseSaveFailed() const { return !_failedSaves.empty(); }
    /// Percentages in the order of sortedAnswers.
    std::vector<int> getAnswerProgressPercent() const;
    /// The first question state of `lesson`, or this state for a lesson without questions.
    TalkStatePtr buildTalkStateForLesson(const LessonPtr& lesson);
    /// The first question state of a review of the due phrases, most overdue
    /// first, or this state when none is due.
    TalkStatePtr buildTalkStateForReview();

    std::vector<AnswerPtr> answersToMatch() const override;
    TalkStatePtr nextStateFor(const AnswerPtr& answer) override;

private:
    LessonSelectionTalkState(TranslationPair sentence, std::string learningLang, std::string knownLang,
                             std::shared_ptr<LessonRepository> lessonCrud,
                             std::shared_ptr<ProgressRepo> progressRepo,
                             std::shared_ptr<ProgressOutbox> unsentProgress);

    /// A question to ask with the progress record it writes into.
    struct QuestionInPlay {
        std::shared_ptr<Question> question;
        LessonProgressStatusPtr record;
    };

    QCoro::Task<> _loadLessonsFromAssets();
    void _findReviewQuestions(const std::vector<LessonPtr>& lessons);
    /// Links the questions in order, back to this state after the last, with the lesson hooks.
    TalkStatePtr _chainQuestions(const std::vector<QuestionInPlay>& questions);
    /// The records the lesson or review in play writes into.
    std::vector<LessonProgressStatusPtr> _recordsInPlay() const;
    LessonProgressStatusPtr _progressAlignedWith(const Lesson& lesson);
    static QCoro::Task<> _runIfAlive(std::weak_ptr<LessonSelectionTalkState> state,
                                     QCoro::Task<> (LessonSelectionTalkState::*hook)());
    QCoro::Task<> _startLesson();
    QCoro::Task<> _finishLesson();
    /// Sends every record of the outbox that is not older than the backend's
    /// copy in `stored` (the backend's records by lesson id, as last seen), and
    /// puts what the backend stored there. A record older than the backend's is
    /// dropped: another save reached the backend since it was made.
    QCoro::Task<> _sendUnsentProgress(std::map<std::string, LessonProgressStatusPtr>& stored);

    std::shared_ptr<LessonRepository> _lessonCrud;
    std::shared_ptr<ProgressRepo> _progressRepo;
    /// Records the backend has not acknowledged; shared with later screens through the disk.
    std::shared_ptr<ProgressOutbox> _unsentProgress;
    /// Lessons whose record's last save failed.
    std::set<std::string> _failedSaves;
    /// Records on their way to the backend: a load running meanwhile leaves them to their sender.
    std::set<KeptProgress> _beingSent;
    /// The questions a review would ask now, most overdue first, with their lessons.
    std::vector<std::pair<LessonPtr, std::shared_ptr<Question>>> _reviewQuestions;
};

} // namespace orvalo
