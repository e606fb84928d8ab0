#pragma once

#include "Grade.h"
#include "MemoryState.h"

#include <array>
#include <cstdint>

namespace orvalo {

/// FSRS-6, the memory model of the free spaced-repetition scheduler: how a
/// phrase's stability and difficulty change with each review, how likely it
/// is to be recalled after some days, and when to ask it again. Deterministic
/// (no fuzz on the intervals), so schedules rebuilt from the same history agree.
class MemoryModel {
public:
    using Weights = std::array<double, 21>;

    /// The published FSRS-6 defaults, fitted on a large body of reviews.
    static constexpr Weights defaultWeights{
        0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
        1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542,
    };
    static constexpr double defaultDesiredRetention = 0.9;
    static constexpr std::int64_t maximumIntervalDays = 36500;

    /// Throws orvalo::Exception when the retention is outside (0, 1] or the
    /// decay (the last weight) is not positive.
    explicit MemoryModel(const Weights& weights = defaultWeights,
                         double desiredRetention = defaultDesiredRetention);

    /// The state after a phrase's first review.
    MemoryState initialState(Grade grade) const;

    /// The state after reviewing a phrase `elapsedDays` whole days after its
    /// previous review; 0 days is a review on the same day.
    MemoryState nextState(const MemoryState& state, std::int64_t elapsedDays, Grade grade) const;

    /// The chance of recalling a phrase of this stability `elapsedDays` after its review.
    double retrievability(double stability, double elapsedDays) const;

    /// Whole days until the chance of recall falls to the desired retention,
    /// from 1 to maximumIntervalDays.
    std::int64_t nextIntervalDays(double stability) const;

private:
    double _initialDifficulty(Grade grade) const;
    double _nextDifficulty(double difficulty, Grade grade) const;
    double _stabilityAfterRecall(const MemoryState& state, double retrievability,
                                 Grade grade) const;
    double _stabilityAfterLapse(const MemoryState& state, double retrievability) const;
    double _sameDayStability(double stability, Grade grade) const;

    Weights _w;
    double _decay;
    // The forgetting curve's scale: R = 0.9 exactly when the elapsed days equal the stability.
    double _curveFactor;
    // Days of interval per day of stability at the desired retention.
    double _intervalPerStability;
};

} // namespace orvalo
