/*
 * Answers due-phrase questions for one language pair by building a fresh ReviewScheduler from the
 * practice log's events on each call and asking it at the clock's current moment.
 */
#include "ReviewAgenda.h"

#include "Review/ReviewScheduler.h"

#include <limits>

namespace orvalo {
namespace {

// Converts a clock time to the scheduler's moment through milliseconds since the epoch.
PracticeMoment momentOf(const QDateTime& time) {
    return PracticeMoment(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

} // namespace

ReviewAgenda::ReviewAgenda(std::shared_ptr<const PracticeLog> practice, std::shared_ptr<const Clock> clock)
    : _practice(std::move(practice)), _clock(std::move(clock)) {}

std::vector<PhraseSchedule> ReviewAgenda::duePhrases(std::string_view learningLang,
                                                     std::string_view knownLang) const {
    // The limit passed is the largest size_t, so every due phrase comes back.
    return ReviewScheduler(_practice->events())
        .duePhrases(learningLang, knownLang, momentOf(_clock->now()), std::numeric_limits<std::size_t>::max());
}

std::size_t ReviewAgenda::dueTodayCount(std::string_view learningLang, std::string_view knownLang) const {
    return _dueCountDaysAhead(learningLang, knownLang, 0);
}

std::size_t ReviewAgenda::dueByTomorrowCount(std::string_view learningLang, std::string_view knownLang) const {
    return _dueCountDaysAhead(learningLang, knownLang, 1);
}

std::size_t ReviewAgenda::_dueCountDaysAhead(std::string_view learningLang, std::string_view knownLang,
                                             int days) const {
    // Moving the moment ahead by `days` makes the count cover that later local day; offsetFromUtc
    // is in seconds, so 7200 becomes 120 minutes.
    const QDateTime now = _clock->now();
    // The learner's day, not UTC's: "today" ends at their midnight.
    const std::chrono::minutes utcOffset(now.offsetFromUtc() / 60);
    return ReviewScheduler(_practice->events())
        .dueTodayCount(learningLang, knownLang, momentOf(now.addDays(days)), utcOffset);
}

} // namespace orvalo
