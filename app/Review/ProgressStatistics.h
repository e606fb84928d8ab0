#pragma once

#include "DailyPractice.h"
#include "LessonCompletion.h"
#include "LessonOutline.h"
#include "PracticeEvent.h"
#include "ReviewScheduler.h"

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvalo {

/// Which history the statistics describe: one language pair, seen on the
/// learner's calendar at a given moment.
struct ProgressView {
    std::string_view learningLang;
    std::string_view knownLang;
    PracticeMoment now{};
    /// The learner's time zone, ahead of UTC; days start at its midnight.
    std::chrono::minutes utcOffset{0};
};

/// What the progress screen plots, derived from the practice history of one
/// pair (events of other pairs are left out):
/// - each of the last `kDayCount` days (today last): answers by way and the
///   median time to answer, the time from the question's start to the answer
///   the way it was given (said without help, said after revealing, or
///   selected); a skipped question has no time to answer;
/// - each lesson's completion, the share of its questions ever answered by
///   voice, and the share the memory model predicts are remembered now, a
///   retrievability of at least `kRememberedRetrievability`;
/// - the streak: the consecutive days with practice up to today, or up to
///   yesterday while today has none yet (the day is not over).
class ProgressStatistics {
public:
    static constexpr int kDayCount = 30;
    static constexpr double kRememberedRetrievability = 0.9;

    /// `events` in time order, as the history lists them; `scheduler` built from the same history.
    ProgressStatistics(std::span<const PracticeEvent> events, std::span<const LessonOutline> lessons,
                       const ReviewScheduler& scheduler, const ProgressView& view);

    /// Oldest first, one per day.
    const std::vector<DailyPractice>& days() const { return _days; }
    /// In the order of the lessons given.
    const std::vector<LessonCompletion>& lessons() const { return _lessons; }
    int streakDays() const { return _streakDays; }

    /// The time to answer of an event, or none for a skipped question.
    static std::optional<std::int64_t> timeToAnswerMs(const PracticeEvent& event);

private:
    std::vector<DailyPractice> _days;
    std::vector<LessonCompletion> _lessons;
    int _streakDays = 0;
};

} // namespace orvalo
