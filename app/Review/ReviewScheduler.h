#pragma once

#include "MemoryModel.h"
#include "PhraseKey.h"
#include "PhraseSchedule.h"
#include "PracticeEvent.h"
#include "PracticeGrader.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvalo {

/// Every phrase's schedule, rebuilt from the practice history and never stored:
/// each event grades its phrase and moves the phrase's memory state on by the
/// whole days (24-hour spans) since the phrase's previous event; an event
/// less than a day after the previous one is a same-day review.
class ReviewScheduler {
public:
    /// `events` in time order, as the history lists them. An event earlier than
    /// its phrase's previous one counts as a same-day review.
    explicit ReviewScheduler(std::span<const PracticeEvent> events,
                             MemoryModel model = MemoryModel(), PracticeGrader grader = {});

    /// The pair's phrases due at `now`, most overdue first, at most `maxCount`.
    std::vector<PhraseSchedule> duePhrases(std::string_view learningLang,
                                           std::string_view knownLang, PracticeMoment now,
                                           std::size_t maxCount) const;

    /// How many of the pair's phrases fall due before the learner's day ends;
    /// the day is that of `now` in the time zone `utcOffset` ahead of UTC.
    std::size_t dueTodayCount(std::string_view learningLang, std::string_view knownLang,
                              PracticeMoment now, std::chrono::minutes utcOffset) const;

    /// The chance the learner would recall the phrase at `now`; none for a
    /// phrase never practised.
    std::optional<double> retrievability(const PhraseKey& key, PracticeMoment now) const;

    /// The schedule of a phrase; none for a phrase never practised.
    std::optional<PhraseSchedule> schedule(const PhraseKey& key) const;

private:
    void _apply(const PracticeEvent& event);
    PracticeMoment _dueAfter(PracticeMoment review, const MemoryState& memory) const;

    MemoryModel _model;
    PracticeGrader _grader;
    std::unordered_map<PhraseKey, PhraseSchedule, PhraseKeyHash, PhraseKeyEqual> _schedules;
};

} // namespace orvalo
