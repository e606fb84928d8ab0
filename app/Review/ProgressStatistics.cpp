/*
 * Builds the progress screen's figures from the time-ordered history, counting only events of the
 * view's language pair. Each UTC moment is placed on the learner's calendar by adding the view's
 * offset. The constructor runs the three builders once and keeps their results, so the accessors
 * only return stored values.
 */
#include "ProgressStatistics.h"

#include <algorithm>
#include <unordered_map>

namespace orvalo {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

bool ofPair(const PracticeEvent& event, const ProgressView& view) {
    return event.learningLang == view.learningLang && event.knownLang == view.knownLang;
}

// The offset is added before flooring, so 23:30 UTC with an offset of +60 minutes falls on the
// next day.
sys_days localDay(PracticeMoment moment, std::chrono::minutes utcOffset) {
    return std::chrono::floor<days>(moment + utcOffset);
}

/// The middle value; for an even count the mean of the two middle ones, rounded down.
std::optional<std::int64_t> median(std::vector<std::int64_t>& values) {
    if (values.empty())
        return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // nth_element leaves the upper middle value at `middle` and smaller or equal values before it;
    // the caller's vector is reordered.
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const std::int64_t lower = *std::max_element(values.begin(), middle);
    // Adding half the difference avoids summing two large values; {1,2,3,4} gives 2 + (3−2)/2 = 2.
    return lower + (*middle - lower) / 2;
}

std::vector<DailyPractice> dailyPractice(std::span<const PracticeEvent> events, const ProgressView& view) {
    const sys_days today = localDay(view.now, view.utcOffset);
    // firstDay is today minus 29, giving 30 days with today included.
    const sys_days firstDay = today - days(ProgressStatistics::kDayCount - 1);
    std::vector<DailyPractice> result(ProgressStatistics::kDayCount);
    std::vector<std::vector<std::int64_t>> times(result.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i].day = firstDay + days(i);
    // The history is in time order: skip straight to the first day shown.
    const PracticeMoment windowStart = PracticeMoment(firstDay) - view.utcOffset;
    // A binary search, which is correct only when the events are sorted by moment.
    const auto first = std::partition_point(events.begin(), events.end(),
                                            [&](const PracticeEvent& event) { return event.moment < windowStart; });
    for (auto event = first; event != events.end(); ++event) {
        const sys_days day = localDay(event->moment, view.utcOffset);
        // Events dated after today in the learner's zone are skipped.
        if (!ofPair(*event, view) || day < firstDay || day > today)
            continue;
        const auto index = static_cast<std::size_t>((day - firstDay).count());
        ++result[index].answersByWay[static_cast<std::size_t>(event->way)];
        // A skipped question is counted among the answers but adds no time.
        if (const auto time = ProgressStatistics::timeToAnswerMs(*event))
            times[index].push_back(*time);
    }
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i].medianTimeToAnswerMs = median(times[i]);
    return result;
}

std::vector<LessonCompletion> lessonCompletions(std::span<const PracticeEvent> events,
                                                std::span<const LessonOutline> lessons,
                                                const ReviewScheduler& scheduler, const ProgressView& view) {
    // Each distinct phrase of the lessons, with its lesson's place.
    std::unordered_map<PhraseKeyView, std::size_t, PhraseKeyHash, PhraseKeyEqual> lessonOfPhrase;
    std::vector<LessonCompletion> result;
    for (const LessonOutline& lesson : lessons) {
        LessonCompletion& completion = result.emplace_back();
        completion.lessonId = lesson.lessonId;
        completion.title = lesson.title;
        for (const std::string& key : lesson.questionKeys) {
            // Keys include the lesson, so a question repeated within one lesson counts once, while
            // the same text in two lessons counts in each.
            if (!lessonOfPhrase.emplace(PhraseKeyView(lesson.lessonId, key), result.size() - 1).second)
                continue;
            ++completion.questionCount;
            // A phrase with no retrievability counts as not remembered.
            const auto recall = scheduler.retrievability(PhraseKey{lesson.lessonId, key}, view.now);
            if (recall && *recall >= ProgressStatistics::kRememberedRetrievability)
                ++completion.remembered;
        }
    }
    for (const PracticeEvent& event : events) {
        // Only voice answers count towards completion; selected or skipped questions never do.
        if (event.way != AnswerWay::VoiceUnaided && event.way != AnswerWay::VoiceAfterReveal)
            continue;
        if (!ofPair(event, view))
            continue;
        // The map holds views into `lessons`, which outlives it; events whose phrase is in no
        // listed lesson are ignored.
        const auto phrase = lessonOfPhrase.find(PhraseKeyView(event.lessonId, event.questionKey));
        if (phrase == lessonOfPhrase.end())
            continue;
        ++result[phrase->second].answeredByVoice;
        // Counted once: later answers to the same phrase find nothing.
        lessonOfPhrase.erase(phrase);
    }
    return result;
}

int currentStreak(std::span<const PracticeEvent> events, const ProgressView& view) {
    const sys_days today = localDay(view.now, view.utcOffset);
    std::optional<sys_days> reached;
    int streak = 0;
    // Walks from the newest event and counts each distinct day once.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (!ofPair(*event, view))
            continue;
        const sys_days day = localDay(event->moment, view.utcOffset);
        if (day > today)
            continue;
        if (!reached) {
            // The newest day of the pair must be today or yesterday, otherwise the streak is 0;
            // days today, yesterday and three days ago give 2.
            if (day < today - days(1))
                break;
        } else if (day >= *reached) {
            // A repeat of a day already counted adds nothing.
            continue;
        } else if (day != *reached - days(1)) {
            // A missing day ends the streak.
            break;
        }
        reached = day;
        ++streak;
    }
    return streak;
}

} // namespace

ProgressStatistics::ProgressStatistics(std::span<const PracticeEvent> events, std::span<const LessonOutline> lessons,
                                       const ReviewScheduler& scheduler, const ProgressView& view)
    : _days(dailyPractice(events, view)), _lessons(lessonCompletions(events, lessons, scheduler, view)),
      _streakDays(currentStreak(events, view)) {}

std::optional<std::int64_t> ProgressStatistics::timeToAnswerMs(const PracticeEvent& event) {
    switch (event.way) {
    case AnswerWay::VoiceUnaided:
        return event.timeToAnswerWithoutHelp;
    case AnswerWay::VoiceAfterReveal:
        return event.timeToAnswerWithHelp;
    case AnswerWay::SelectedByHand:
        return event.timeToSelectPressed;
    case AnswerWay::Skipped:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvalo
