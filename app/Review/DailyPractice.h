#pragma once

#include "AnswerWay.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvalo {

/// The questions finished on one of the learner's calendar days.
struct DailyPractice {
    /// The date in the learner's time zone.
    std::chrono::sys_days day{};
    /// How many questions were finished each way, indexed by AnswerWay.
    std::array<std::size_t, 4> answersByWay{};
    /// The median of the day's times to answer; none when nothing was answered.
    std::optional<std::int64_t> medianTimeToAnswerMs;

    std::size_t answersGiven(AnswerWay way) const { return answersByWay[static_cast<std::size_t>(way)]; }
    std::size_t answers() const {
        std::size_t all = 0;
        for (std::size_t count : answersByWay)
            all += count;
        return all;
    }
};

} // namespace orvalo
