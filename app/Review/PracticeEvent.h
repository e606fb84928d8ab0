#pragma once

#include "AnswerWay.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvalo {

/// A moment in UTC, to the millisecond.
using PracticeMoment = std::chrono::sys_time<std::chrono::milliseconds>;

/// One finished question: the fact the practice history keeps. Schedules and
/// statistics are derived from a list of these, never stored in their place.
struct PracticeEvent {
    /// Made by the app when the question finishes, so that a batch sent twice
    /// is kept once.
    std::string eventId;
    /// The lesson's unique id, as progress records key it.
    std::string lessonId;
    /// The question's ask text in the learning language, as progress records key it.
    std::string questionKey;
    /// The first variant of the answer given; none when the question was skipped.
    std::optional<std::string> answerKey;
    AnswerWay way = AnswerWay::Skipped;

    // Milliseconds from the start of the question to each action, as the
    // progress record measures them; absent when the action did not happen.
    std::optional<std::int64_t> timeToAnswerWithoutHelp;
    std::optional<std::int64_t> timeToAnswerWithHelp;
    std::optional<std::int64_t> timeToShowHelpPressed;
    std::optional<std::int64_t> timeToSayPressed;
    std::optional<std::int64_t> timeToSelectPressed;

    /// When the question was finished.
    PracticeMoment moment{};
    std::string learningLang;
    std::string knownLang;
};

} // namespace orvalo
