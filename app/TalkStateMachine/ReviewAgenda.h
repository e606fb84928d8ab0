#pragma once

#include "Review/PhraseSchedule.h"
#include "Review/PracticeLog.h"
#include "platform/Clock.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace orvalo {

/// What the practice history leaves to review now and soon, for one language
/// pair, by the clock's local day. Rebuilds the schedules from the history on
/// every question, so it always follows what was just recorded.
class ReviewAgenda {
public:
    ReviewAgenda(std::shared_ptr<const PracticeLog> practice, std::shared_ptr<const Clock> clock);

    /// The pair's phrases due now, most overdue first.
    std::vector<PhraseSchedule> duePhrases(std::string_view learningLang, std::string_view knownLang) const;
    /// How many of the pair's phrases fall due before today ends.
    std::size_t dueTodayCount(std::string_view learningLang, std::string_view knownLang) const;
    /// How many of the pair's phrases fall due before tomorrow ends.
    std::size_t dueByTomorrowCount(std::string_view learningLang, std::string_view knownLang) const;

private:
    std::size_t _dueCountDaysAhead(std::string_view learningLang, std::string_view knownLang, int days) const;

    std::shared_ptr<const PracticeLog> _practice;
    std::shared_ptr<const Clock> _clock;
};

} // namespace orvalo
