/*
 * Offers the learner the lessons for one language pair, plus a review entry when phrases are due,
 * and turns a chosen answer into a chain of question states that returns here. Loading, started by
 * create and repeated by reloadAnswers, fetches lessons and backend progress and sends pending
 * local progress. It then overlays what the outbox and the lesson in play still hold, and builds
 * the answers, their percentages and their sorted order. Choosing an answer aligns a progress
 * record to the lesson's current questions. The first question's onEnter and the last question's
 * onExit call back here through a weak pointer, and finishing keeps each record in the outbox
 * before trying to save it.
 */
#include "LessonSelectionTalkState.h"

#include "Async/DetachedTask.h"
#include "Languages/Languages.h"
#include "LessonModel/ProgressOperations.h"
#include "QuestionTalkState.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QString>

#include <algorithm>

namespace orvalo {
namespace {

// Order of the lesson list: in progress first (highest first), then
// untouched, completed last; equal percentages by title, code unit by code unit.
bool offeredBefore(int percentA, const QString& titleA, int percentB, const QString& titleB) {
    // Example: percentages 40, 0, 100 and 70 are offered as 70, 40, 0, 100, and two lessons at 40
    // are ordered by title.
    if (percentA == percentB)
        return titleA < titleB;
    // Only one side can be 100 here, since equal values returned above; the side that is not 100
    // comes first.
    if (percentA == 100 || percentB == 100)
        return percentB == 100;
    return percentA > percentB;
}

// "Review" in the learning language, translated into the known one where the table has it.
AnswerPtr reviewAnswerFor(const std::string& learningLang, const std::string& knownLang) {
    const LangProps* learning = Languages::find(learningLang);
    const LangProps* known = Languages::find(knownLang);
    // A learning language missing from the table gives no review answer. A missing known language
    // falls back to the learning language's word.
    if (!learning)
        return nullptr;
    auto answer = std::make_shared<Answer>();
    answer->learningLang = {std::string(learning->review)};
    answer->knownLang = std::string((known ? known : learning)->review);
    return answer;
}

} // namespace

std::shared_ptr<LessonSelectionTalkState>
LessonSelectionTalkState::create(TranslationPair sentence, std::string learningLang, std::string knownLang,
                                 std::shared_ptr<LessonRepository> lessonCrud,
                                 std::shared_ptr<ProgressRepo> progressRepo,
                                 std::shared_ptr<ProgressOutbox> unsentProgress) {
    // The state must already be owned by a shared_ptr when loading starts, because the load calls
    // shared_from_this. That is why loading begins here and not in the constructor.
    std::shared_ptr<LessonSelectionTalkState> state(new LessonSelectionTalkState(
        std::move(sentence), std::move(learningLang), std::move(knownLang), std::move(lessonCrud),
        std::move(progressRepo), std::move(unsentProgress)));
    startDetached(state->_loadLessonsFromAssets(), "Loading lessons", state);
    return state;
}

LessonSelectionTalkState::LessonSelectionTalkState(TranslationPair sentence, std::string learningLang,
                                                   std::string knownLang,
                                                   std::shared_ptr<LessonRepository> lessonCrud,
                                                   std::shared_ptr<ProgressRepo> progressRepo,
                                                   std::shared_ptr<ProgressOutbox> unsentProgress)
    : TalkState(std::move(sentence)), learningLang(std::move(learningLang)),
      knownLang(std::move(knownLang)), _lessonCrud(std::move(lessonCrud)),
      _progressRepo(std::move(progressRepo)), _unsentProgress(std::move(unsentProgress)) {}

QCoro::Task<> LessonSelectionTalkState::reloadAnswers() { co_await _loadLessonsFromAssets(); }

QCoro::Task<> LessonSelectionTalkState::_loadLessonsFromAssets() {
    // Keeps the state alive across the suspensions below.
    const auto self = shared_from_this();
    // Cleared first, so answersToMatch offers nothing until this load completes.
    lessonsByAnswer.clear();
    reviewAnswer.reset();
    const auto response = co_await _lessonCrud->getItems();
    std::vector<LessonPtr> lessons;
    // Only lessons of this state's learning and known language pair are offered.
    std::copy_if(response->items.begin(), response->items.end(), std::back_inserter(lessons),
                 [this](const LessonPtr& lesson) {
                     return lesson->learningLang == learningLang && lesson->knownLang == knownLang;
                 });

    const auto progressList = co_await _progressRepo->list();
    std::map<std::string, LessonProgressStatusPtr> loadedProgress;
    // If the backend lists a lesson twice, the later record wins.
    for (const auto& status : progressList->items)
        loadedProgress[status->lessonId] = status;
    // Sending first lets saved versions update loadedProgress. It also drops outbox records the
    // backend has already superseded, before the overlay below.
    co_await _sendUnsentProgress(loadedProgress);
    // Keep local work the backend has not seen yet; a lesson played again changes
    // a copy, and the kept record stays as it was kept.
    for (const auto& [lessonId, unsent] : _unsentProgress->records())
        loadedProgress[lessonId] = LessonProgressStatus::fromJson(unsent->toJson());
    // A record being played that is not in the outbox replaces the backend's record only when both
    // carry versions and the backend's is older, for example stored 3 and in play 4.
    for (const auto& inPlay : _recordsInPlay()) {
        if (_unsentProgress->records().contains(inPlay->lessonId))
            continue;
        const auto stored = loadedProgress.find(inPlay->lessonId);
        if (stored != loadedProgress.end() && stored->second->version && inPlay->version &&
            *stored->second->version < *inPlay->version)
            stored->second = inPlay;
    }
    progressByLessonId = std::move(loadedProgress);
    _findReviewQuestions(lessons);

    std::vector<std::pair<AnswerPtr, LessonPtr>> answers;
    // Keyed by Answer pointer. Each lesson gets a fresh Answer, so repeated titles stay separate.
    std::map<AnswerPtr, int> percents;
    for (const auto& lesson : lessons) {
        auto answer = std::make_shared<Answer>();
        answer->learningLang = {lesson->title};
        answer->knownLang = lesson->description;
        // A lesson with no progress record counts as 0 percent, that is, untouched.
        const auto progress = progressByLessonId.find(lesson->makeUniqueId());
        percents[answer] = progress == progressByLessonId.end()
                               ? 0
                               : ProgressOperations::calculateLessonProgressPercent(progress->second.get());
        answers.emplace_back(std::move(answer), lesson);
    }

    std::vector<std::pair<AnswerPtr, QString>> titled;
    for (const auto& [answer, lesson] : answers)
        titled.emplace_back(answer, QString::fromStdString(lesson->title));
    // A stable sort, so lessons equal in both percentage and title keep their list order.
    std::stable_sort(titled.begin(), titled.end(), [&percents](const auto& a, const auto& b) {
        return offeredBefore(percents.at(a.first), a.second, percents.at(b.first), b.second);
    });
    std::vector<AnswerPtr> sorted;
    for (const auto& [answer, title] : titled)
        sorted.push_back(answer);

    // lessonsByAnswer stays in list order for matching. sortedAnswers gives the display order,
    // which getAnswerProgressPercent follows.
    lessonsByAnswer = std::move(answers);
    progressPercentByAnswer = std::move(percents);
    sortedAnswers = std::move(sorted);
}

void LessonSelectionTalkState::_findReviewQuestions(const std::vector<LessonPtr>& lessons) {
    _reviewQuestions.clear();
    duePhraseCount = 0;
    reviewAnswer.reset();
    // With no agenda there is no review entry at all.
    if (!reviewAgenda)
        return;
    // A lesson offered twice is asked as its first copy, as when picked by title.
    std::map<std::string, LessonPtr> lessonsById;
    for (const auto& lesson : lessons)
        lessonsById.emplace(lesson->makeUniqueId(), lesson);
    for (const auto& due : reviewAgenda->duePhrases(learningLang, knownLang)) {
        const auto lesson = lessonsById.find(due.key.lessonId);
        if (lesson == lessonsById.end())
            continue; // a lesson deleted or no longer offered
        const auto& questions = lesson->second->questions;
        const auto question = std::find_if(questions.begin(), questions.end(), [&](const auto& candidate) {
            return candidate->ask->learningLang == due.key.questionKey;
        });
        if (question == questions.end())
            continue; // a question edited away
        // Every matched due phrase is counted, but only the first kMaxReviewQuestions are kept for
        // the review round.
        ++duePhraseCount;
        if (_reviewQuestions.size() < kMaxReviewQuestions)
            _reviewQuestions.emplace_back(lesson->second, *question);
    }
    // reviewAnswer can still stay null if the learning language is missing from the table.
    if (duePhraseCount > 0)
        reviewAnswer = reviewAnswerFor(learningLang, knownLang);
}

std::vector<int> LessonSelectionTalkState::getAnswerProgressPercent() const {
    std::vector<int> percents;
    for (const auto& answer : sortedAnswers)
        percents.push_back(progressPercentByAnswer.at(answer));
    return percents;
}

std::vector<AnswerPtr> LessonSelectionTalkState::answersToMatch() const {
    std::vector<AnswerPtr> answers;
    // When present, the review entry is matched before any lesson.
    if (reviewAnswer)
        answers.push_back(reviewAnswer);
    for (const auto& [answer, lesson] : lessonsByAnswer)
        answers.push_back(answer);
    return answers;
}

TalkStatePtr LessonSelectionTalkState::nextStateFor(const AnswerPtr& answer) {
    // The null check keeps a null answer from matching an absent review answer.
    if (answer && answer == reviewAnswer)
        return buildTalkStateForReview();
    for (const auto& [candidate, lesson] : lessonsByAnswer) {
        if (candidate == answer)
            return buildTalkStateForLesson(lesson);
    }
    return nullptr;
}

// Returns the stored record itself when one exists, so its edits also show in progressByLessonId;
// otherwise it returns a new empty record. It adds entries for every question and for every
// answer's first learning-language text, and erases entries the lesson no longer has. For example,
// stored questions A and B against a lesson with questions A and C leave A and C.
LessonProgressStatusPtr LessonSelectionTalkState::_progressAlignedWith(const Lesson& lesson) {
    const std::string lessonId = lesson.makeUniqueId();
    const auto stored = progressByLessonId.find(lessonId);
    LessonProgressStatusPtr progress;
    if (stored != progressByLessonId.end()) {
        progress = stored->second;
    } else {
        progress = std::make_shared<LessonProgressStatus>();
        progress->lessonId = lessonId;
    }

    std::map<std::string, std::vector<std::string>> answerKeysByQuestion;
    for (const auto& question : lesson.questions) {
        auto& entry = progress->questions[question->ask->learningLang];
        if (!entry)
            entry = std::make_shared<LessonProgressQuestion>();
        // Created even when no answer has a key, so a question without answers keeps its entry
        // through the erasing below.
        auto& answerKeys = answerKeysByQuestion[question->ask->learningLang];
        for (const auto& answer : question->answers) {
            // An answer with no learning-language text has no key and gets no entry.
            if (answer->learningLang.empty())
                continue;
            answerKeys.push_back(answer->learningLang.front());
            auto& answerEntry = entry->answers[answer->learningLang.front()];
            if (!answerEntry)
                answerEntry = std::make_shared<LessonProgressAnswer>();
        }
    }
    const auto eraseIf = [](auto& map, const auto& isStale) {
        for (auto entry = map.begin(); entry != map.end();)
            entry = isStale(entry->first) ? map.erase(entry) : std::next(entry);
    };
    eraseIf(progress->questions,
            [&](const std::string& key) { return !answerKeysByQuestion.contains(key); });
    for (auto& [key, entry] : progress->questions) {
        // at cannot throw here, because every key left after the erase above is in
        // answerKeysByQuestion.
        const auto& kept = answerKeysByQuestion.at(key);
        eraseIf(entry->answers, [&](const std::string& answerKey) {
            return std::find(kept.begin(), kept.end(), answerKey) == kept.end();
        });
    }
    return progress;
}

TalkStatePtr LessonSelectionTalkState::buildTalkStateForLesson(const LessonPtr& lesson) {
    log("buildTalkStateForLesson(): " + lesson->makeUniqueId());
    // A lesson without questions keeps the learner on this state.
    if (lesson->questions.empty())
        return shared_from_this();
    currentProgress = _progressAlignedWith(*lesson);
    // Only one of currentProgress and reviewProgress is set at a time, and _recordsInPlay returns
    // whichever is set.
    reviewProgress.clear();
    std::vector<QuestionInPlay> questions;
    for (const auto& question : lesson->questions)
        questions.push_back({question, currentProgress});
    return _chainQuestions(questions);
}

TalkStatePtr LessonSelectionTalkState::buildTalkStateForReview() {
    log("buildTalkStateForReview(): " + std::to_string(_reviewQuestions.size()) + " due questions");
    if (_reviewQuestions.empty())
        return shared_from_this();
    currentProgress.reset();
    reviewProgress.clear();
    // One record per lesson, however many of its questions are due.
    std::map<std::string, LessonProgressStatusPtr> recordsByLessonId;
    std::vector<QuestionInPlay> questions;
    for (const auto& [lesson, question] : _reviewQuestions) {
        // Several due questions of one lesson share its record, so each lesson is aligned and
        // listed once.
        auto& record = recordsByLessonId[lesson->makeUniqueId()];
        if (!record) {
            record = _progressAlignedWith(*lesson);
            reviewProgress.push_back(record);
        }
        questions.push_back({question, record});
    }
    return _chainQuestions(questions);
}

std::vector<LessonProgressStatusPtr> LessonSelectionTalkState::_recordsInPlay() const {
    if (currentProgress)
        return {currentProgress};
    return reviewProgress;
}

TalkStatePtr LessonSelectionTalkState::_chainQuestions(const std::vector<QuestionInPlay>& questions) {
    std::vector<std::shared_ptr<QuestionTalkState>> states;
    for (const auto& [question, record] : questions) {
        // at cannot throw here, because _progressAlignedWith gave every question of the lesson an
        // entry under this key.
        auto state = std::make_shared<QuestionTalkState>(question, record->questions.at(question->ask->learningLang));
        state->lessonId = record->lessonId;
        states.push_back(std::move(state));
    }
    for (std::size_t i = 0; i + 1 < states.size(); ++i)
        states[i]->nextState = states[i + 1];
    // Needs at least one question, which both callers ensure. The last question leads back to this
    // selection state.
    states.back()->nextState = shared_from_this();

    // The hooks hold the selection state weakly: the last question already owns it.
    // Once it is gone (the screen closed) they do nothing.
    const std::weak_ptr<LessonSelectionTalkState> self = shared_from_this();
    states.front()->onEnter = [self]() { return _runIfAlive(self, &LessonSelectionTalkState::_startLesson); };
    states.back()->onExit = [self]() { return _runIfAlive(self, &LessonSelectionTalkState::_finishLesson); };
    return states.front();
}

QCoro::Task<> LessonSelectionTalkState::_runIfAlive(std::weak_ptr<LessonSelectionTalkState> state,
                                                   QCoro::Task<> (LessonSelectionTalkState::*hook)()) {
    // The locked pointer keeps the state alive until the hook's coroutine finishes.
    if (const auto alive = state.lock())
        co_await (alive.get()->*hook)();
}

QCoro::Task<> LessonSelectionTalkState::_startLesson() {
    const auto self = shared_from_this();
    if (onLessonStarted)
        co_await onLessonStarted();
}

QCoro::Task<> LessonSelectionTalkState::_finishLesson() {
    const auto self = shared_from_this();
    if (onLessonFinished)
        co_await onLessonFinished();
    for (const auto& record : _recordsInPlay()) {
        // A failure to keep one record is logged; it does not stop the other records from being
        // kept or the send below from running.
        try {
            _unsentProgress->keep(*record);
        } catch (const std::exception& failure) {
            log("Progress of lesson " + record->lessonId +
                " could not be kept on this computer: " + describeFailure(failure));
        }
    }
    // Saved records replace their entries in progressByLessonId.
    co_await _sendUnsentProgress(progressByLessonId);
}

QCoro::Task<> LessonSelectionTalkState::_sendUnsentProgress(std::map<std::string, LessonProgressStatusPtr>& stored) {
    const auto self = shared_from_this();
    // A copy: another lesson may end, or a load run, while a save is pending.
    const auto unsent = _unsentProgress->records();
    for (const auto& [lessonId, record] : unsent) {
        // Rechecked against the live outbox, because an earlier save in this loop may have
        // suspended while others changed it.
        const auto kept = _unsentProgress->records().find(lessonId);
        if (kept == _unsentProgress->records().end() || kept->second != record || _beingSent.contains(record))
            continue; // sent, replaced or being sent meanwhile
        const auto known = stored.find(lessonId);
        // A missing version counts as 0. A backend record at version 5 drops an unsent record at
        // version 4, while equal versions are still sent.
        const std::int64_t storedVersion = known == stored.end() ? 0 : known->second->version.value_or(0);
        if (storedVersion > record->version.value_or(0)) {
            log("Unsent progress of lesson " + lessonId + " dropped: the backend holds version " +
                std::to_string(storedVersion) + ", newer than its version " +
                std::to_string(record->version.value_or(0)));
            _unsentProgress->remove(record);
            _failedSaves.erase(lessonId);
            continue;
        }
        // Marked before suspending, so a concurrent send skips this record instead of saving it
        // twice.
        _beingSent.insert(record);
        try {
            const auto saved = co_await _progressRepo->save(record);
            stored[saved->lessonId] = saved;
            _unsentProgress->remove(record);
            _failedSaves.erase(lessonId);
        } catch (const std::exception& failure) {
            log("Error updating progress status: " + describeFailure(failure));
            // The record stays in the outbox for a later send.
            _failedSaves.insert(lessonId);
        }
        _beingSent.erase(record);
    }
}

} // namespace orvalo
