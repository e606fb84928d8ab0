/*
 * Computes FSRS-6 memory states. The constructor checks the retention and the decay, then
 * precomputes two curve constants that retrievability and nextIntervalDays reuse. initialState
 * seeds a state from the grade; nextState first clamps the state it is given, then picks the
 * same-day, lapse or recall formula from the elapsed days and the grade, and finally updates the
 * difficulty. Every stability and difficulty these methods return passes through the clamps.
 */
#include "MemoryModel.h"

#include "Support/Exception.h"

#include <algorithm>
#include <cmath>

namespace orvalo {

namespace {

// Stability stays between a thousandth of a day and the interval ceiling, so the divisions and
// negative powers below never see zero.
constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;
// The same 1 to 10 range that MemoryState documents for difficulty.
constexpr double kMinDifficulty = 1;
constexpr double kMaxDifficulty = 10;

// Grade's enumerators are the model's rating numbers, so the cast gives 1 for Again up to 4 for
// Easy.
double rating(Grade grade) {
    return static_cast<double>(grade);
}

double clampStability(double stability) {
    return std::clamp(stability, kMinStability, kMaxStability);
}

double clampDifficulty(double difficulty) {
    return std::clamp(difficulty, kMinDifficulty, kMaxDifficulty);
}

} // namespace

MemoryModel::MemoryModel(const Weights& weights, double desiredRetention)
    : _w(weights), _decay(weights[20]) {
    // Written negated so that a NaN retention also fails and throws.
    if (!(desiredRetention > 0 && desiredRetention <= 1))
        throw Exception("Desired retention must be above 0 and at most 1, not " +
                        std::to_string(desiredRetention));
    if (!(_decay > 0))
        throw Exception("The forgetting curve's decay must be positive, not " +
                        std::to_string(_decay));
    // From R = (1 + f·t/S)^(-decay), asking for R = 0.9 at t = S gives 1 + f = 0.9^(-1/decay).
    _curveFactor = std::pow(0.9, -1 / _decay) - 1;
    // Solving the same curve for R = desiredRetention gives t = S·(retention^(-1/decay) − 1)/f; at
    // the default 0.9 this factor is exactly 1, so the interval equals the stability.
    _intervalPerStability = (std::pow(desiredRetention, -1 / _decay) - 1) / _curveFactor;
}

MemoryState MemoryModel::initialState(Grade grade) const {
    // Grades 1 to 4 index the first four weights directly, so Again takes _w[0] and Easy takes
    // _w[3].
    return {clampStability(_w[static_cast<int>(grade) - 1]),
            clampDifficulty(_initialDifficulty(grade))};
}

MemoryState MemoryModel::nextState(const MemoryState& state, std::int64_t elapsedDays,
                                   Grade grade) const {
    // A default MemoryState of zeros comes out here as stability 0.001 and difficulty 1.
    const MemoryState last{clampStability(state.stability), clampDifficulty(state.difficulty)};
    double stability = 0;
    // Elapsed days of 0 or less both take the same-day formula.
    if (elapsedDays <= 0) {
        stability = _sameDayStability(last.stability, grade);
    } else {
        const double recall = retrievability(last.stability, static_cast<double>(elapsedDays));
        stability = grade == Grade::Again ? _stabilityAfterLapse(last, recall)
                                          : _stabilityAfterRecall(last, recall, grade);
    }
    return {clampStability(stability), _nextDifficulty(last.difficulty, grade)};
}

double MemoryModel::retrievability(double stability, double elapsedDays) const {
    // A negative elapsed time is read as 0, which gives a recall chance of exactly 1.
    return std::pow(1 + _curveFactor * std::max(elapsedDays, 0.0) / clampStability(stability),
                    -_decay);
}

std::int64_t MemoryModel::nextIntervalDays(double stability) const {
    // With the default retention, stability 10 gives 10 days, while stability 0.3 rounds to 0 and
    // the clamp below raises it to 1.
    const double days = std::round(clampStability(stability) * _intervalPerStability);
    return std::clamp(static_cast<std::int64_t>(days), std::int64_t{1}, maximumIntervalDays);
}

// Not clamped: the difficulty drifts towards this (below 1 with the defaults)
// and is clamped after the drift.
double MemoryModel::_initialDifficulty(Grade grade) const {
    // Again gives exactly _w[4], because exp(0) is 1; each higher grade subtracts a larger
    // exponential.
    return _w[4] - std::exp(_w[5] * (rating(grade) - 1)) + 1;
}

double MemoryModel::_nextDifficulty(double difficulty, Grade grade) const {
    // Again adds 2·_w[6], Hard adds _w[6], Good leaves the difficulty unchanged and Easy subtracts
    // _w[6].
    const double change = -_w[6] * (rating(grade) - 3);
    // Damped as the difficulty nears 10, which it then approaches but never reaches.
    const double damped = difficulty + change * (10 - difficulty) / 9;
    // A little of the difficulty of a first Easy is mixed in at every review.
    const double reverted = _w[7] * _initialDifficulty(Grade::Easy) + (1 - _w[7]) * damped;
    return clampDifficulty(reverted);
}

double MemoryModel::_stabilityAfterRecall(const MemoryState& state, double retrievability,
                                          Grade grade) const {
    // Only Hard and Easy scale the growth; Good keeps a factor of 1.
    const double hardPenalty = grade == Grade::Hard ? _w[15] : 1;
    const double easyBonus = grade == Grade::Easy ? _w[16] : 1;
    // The growth is zero when retrievability is 1, since exp(0) − 1 is 0, and it shrinks as the
    // difficulty rises towards 11.
    const double growth = std::exp(_w[8]) * (11 - state.difficulty) *
                          std::pow(state.stability, -_w[9]) *
                          (std::exp(_w[10] * (1 - retrievability)) - 1) * hardPenalty * easyBonus;
    return state.stability * (1 + growth);
}

double MemoryModel::_stabilityAfterLapse(const MemoryState& state, double retrievability) const {
    const double relearnt = _w[11] * std::pow(state.difficulty, -_w[12]) *
                            (std::pow(state.stability + 1, _w[13]) - 1) *
                            std::exp(_w[14] * (1 - retrievability));
    // A lapse never leaves the phrase more stable than it was; the margin leaves
    // room for the same-day reviews that relearning brings.
    return std::min(relearnt, state.stability / std::exp(_w[17] * _w[18]));
}

double MemoryModel::_sameDayStability(double stability, Grade grade) const {
    // For Again the growth may fall below 1, so a same-day lapse can lower the stability.
    double growth = std::exp(_w[17] * (rating(grade) - 3 + _w[18])) * std::pow(stability, -_w[19]);
    // A recalled phrase does not lose stability by being asked again the same day.
    if (grade != Grade::Again)
        growth = std::max(growth, 1.0);
    return stability * growth;
}

} // namespace orvalo
