/*
 * Rebuilds each phrase's review schedule by replaying the practice history through a memory model,
 * keeping one schedule per lesson and question key in a hash map. The constructor feeds every
 * event to `_apply` in the given order. `_apply` grades the event, then creates or advances the
 * phrase's memory state and due moment. The query methods only read that map: they filter by
 * language pair and due moment, and `duePhrases` also orders by how long a phrase has been due.
 */
#include "ReviewScheduler.h"

#include <algorithm>

namespace orvalo {

namespace {

using Days = std::chrono::duration<double, std::ratio<86400>>;

// Both languages must match exactly; a phrase is counted only under the pair of its latest event.
bool isOfPair(const PhraseSchedule& schedule, std::string_view learningLang,
              std::string_view knownLang) {
    return schedule.learningLang == learningLang && schedule.knownLang == knownLang;
}

// Earlier due first; the key settles ties so the order never depends on the map.
bool isMoreOverdue(const PhraseSchedule& left, const PhraseSchedule& right) {
    if (left.due != right.due)
        return left.due < right.due;
    if (left.key.lessonId != right.key.lessonId)
        return left.key.lessonId < right.key.lessonId;
    return left.key.questionKey < right.key.questionKey;
}

} // namespace

ReviewScheduler::ReviewScheduler(std::span<const PracticeEvent> events, MemoryModel model,
                                 PracticeGrader grader)
    : _model(model), _grader(grader) {
    for (const auto& event : events)
        _apply(event);
}

void ReviewScheduler::_apply(const PracticeEvent& event) {
    const Grade grade = _grader.gradeOf(event);
    // The lookup uses a view of the event's key, so an owned `PhraseKey` is built only when the
    // phrase is new.
    const auto known = _schedules.find(PhraseKeyView(event.lessonId, event.questionKey));
    if (known == _schedules.end()) {
        PhraseKey key{event.lessonId, event.questionKey};
        PhraseSchedule first{key, _model.initialState(grade), event.moment,
                             {},  event.learningLang,         event.knownLang};
        // A first event sets the due moment from its own moment; no elapsed time applies yet.
        first.due = _dueAfter(first.lastReview, first.memory);
        _schedules.emplace(std::move(key), std::move(first));
        return;
    }
    PhraseSchedule& schedule = known->second;
    // Elapsed time is floored to whole days: an event at 09:00 after one at 10:00 the day before
    // is 23 hours later, so 0 days, a same-day review. An out-of-order event gives a negative
    // count, which is clamped to 0.
    const auto elapsedDays =
        std::chrono::floor<std::chrono::days>(event.moment - schedule.lastReview).count();
    schedule.memory =
        _model.nextState(schedule.memory, std::max<std::int64_t>(elapsedDays, 0), grade);
    // The last review never moves back, so an out-of-order event cannot pull the due moment
    // earlier than the latest review allows.
    schedule.lastReview = std::max(schedule.lastReview, event.moment);
    schedule.due = _dueAfter(schedule.lastReview, schedule.memory);
    schedule.learningLang = event.learningLang;
    schedule.knownLang = event.knownLang;
}

PracticeMoment ReviewScheduler::_dueAfter(PracticeMoment review, const MemoryState& memory) const {
    return review + std::chrono::days(_model.nextIntervalDays(memory.stability));
}

std::vector<PhraseSchedule> ReviewScheduler::duePhrases(std::string_view learningLang,
                                                        std::string_view knownLang,
                                                        PracticeMoment now,
                                                        std::size_t maxCount) const {
    // Pointers avoid copying every due schedule before the sort picks the few to return.
    std::vector<const PhraseSchedule*> due;
    for (const auto& [key, schedule] : _schedules) {
        if (schedule.due <= now && isOfPair(schedule, learningLang, knownLang))
            due.push_back(&schedule);
    }
    // A `maxCount` of 0 or no due phrases gives an empty result.
    const auto kept = std::min(maxCount, due.size());
    // Only the first `kept` entries are sorted; the rest stay in unspecified order and are
    // dropped.
    std::partial_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(kept), due.end(),
                      [](const PhraseSchedule* left, const PhraseSchedule* right) {
                          return isMoreOverdue(*left, *right);
                      });
    std::vector<PhraseSchedule> result;
    result.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        result.push_back(*due[i]);
    return result;
}

std::size_t ReviewScheduler::dueTodayCount(std::string_view learningLang,
                                           std::string_view knownLang, PracticeMoment now,
                                           std::chrono::minutes utcOffset) const {
    // Shifting `now` by the offset and flooring gives the learner's local midnight on the shifted
    // clock. Example: 23:30 UTC with +120 minutes is 01:30 local next day, floored to that day's
    // 00:00; adding a day and removing the offset gives 22:00 UTC of that next day.
    const auto localDayStart = std::chrono::floor<std::chrono::days>(now + utcOffset);
    const PracticeMoment dayEnd = localDayStart + std::chrono::days(1) - utcOffset;
    return static_cast<std::size_t>(
        std::count_if(_schedules.begin(), _schedules.end(), [&](const auto& entry) {
            // There is no lower bound, so phrases already overdue on earlier days are counted too.
            return entry.second.due < dayEnd && isOfPair(entry.second, learningLang, knownLang);
        }));
}

std::optional<double> ReviewScheduler::retrievability(const PhraseKey& key,
                                                      PracticeMoment now) const {
    const auto entry = _schedules.find(key);
    if (entry == _schedules.end())
        return std::nullopt;
    const auto& schedule = entry->second;
    // Elapsed time is passed in fractional days, so 36 hours gives 1.5, unlike the whole days used
    // when replaying events.
    return _model.retrievability(schedule.memory.stability,
                                 Days(now - schedule.lastReview).count());
}

std::optional<PhraseSchedule> ReviewScheduler::schedule(const PhraseKey& key) const {
    const auto entry = _schedules.find(key);
    if (entry == _schedules.end())
        return std::nullopt;
    return entry->second;
}

} // namespace orvalo
