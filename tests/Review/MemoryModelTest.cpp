#include "Review/MemoryModel.h"

#include "Support/Exception.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace orvalo;

namespace {

constexpr Grade A = Grade::Again;
constexpr Grade H = Grade::Hard;
constexpr Grade G = Grade::Good;
constexpr Grade E = Grade::Easy;

struct Review {
    std::int64_t daysSincePrevious;
    Grade grade;
};

struct ReviewSequenceCase {
    std::vector<Review> reviews;
    double stability;
    double difficulty;
    std::int64_t intervalDays;
};

// Reference values of the published algorithm with its default weights, no
// fuzz and same-day reviews on: the row marked (rs) is the FSRS reference
// implementation's own memory-state test; the others were computed with the
// TypeScript reference implementation (next_state, then next_interval).
const std::vector<ReviewSequenceCase> kReferenceSequences{
    {{{0, A}}, 0.212, 6.4133, 1},
    {{{0, H}}, 1.2931, 5.11217071, 1},
    {{{0, G}}, 2.3065, 2.11810397, 2},
    {{{0, E}}, 8.2956, 1.0, 8},
    // (rs) a lapse on the first day, then good answers at growing gaps.
    {{{0, A}, {0, G}, {1, G}, {3, G}, {8, G}, {21, G}}, 53.62690465, 6.35748708, 54},
    {{{0, G}, {2, G}, {7, G}, {20, G}}, 96.85114412, 2.09745544, 97},
    // A lapse after five days, then relearning.
    {{{0, G}, {5, A}, {1, G}, {3, G}}, 7.27270683, 7.37018264, 7},
    {{{0, E}, {20, H}, {30, E}}, 165.17031438, 1.99446196, 165},
    // Same-day reviews only.
    {{{0, A}, {0, A}, {0, H}, {0, E}}, 0.17743310, 8.90829661, 1},
    {{{0, H}, {0, G}, {1, G}}, 4.60224642, 5.09241299, 5},
    // Forgotten after a year.
    {{{0, G}, {100, G}, {365, A}}, 4.06875534, 7.39223814, 4},
    {{{0, E}, {4, G}, {0, G}, {16, H}}, 60.16518136, 4.01060897, 60},
    // Lapses long after a lapse: the stability may not grow past its old value.
    {{{0, A}, {1000, A}}, 0.20176634, 8.80630447, 1},
    {{{0, A}, {400, A}, {2, G}}, 1.23937961, 8.79272653, 1},
};

// A failing case names its reviews, such as "A@0 G@1" (grade at days since the previous).
void PrintTo(const ReviewSequenceCase& sample, std::ostream* out) {
    for (const auto& review : sample.reviews)
        *out << "AHGE"[static_cast<int>(review.grade) - 1] << '@' << review.daysSincePrevious
             << ' ';
}

class ReferenceSequenceTest : public testing::TestWithParam<ReviewSequenceCase> {};

TEST_P(ReferenceSequenceTest, StabilityDifficultyAndIntervalMatchTheReference) {
    const auto& sample = GetParam();
    const MemoryModel model;
    MemoryState state = model.initialState(sample.reviews.front().grade);
    for (std::size_t i = 1; i < sample.reviews.size(); ++i)
        state =
            model.nextState(state, sample.reviews[i].daysSincePrevious, sample.reviews[i].grade);

    EXPECT_NEAR(state.stability, sample.stability, 1e-4);
    EXPECT_NEAR(state.difficulty, sample.difficulty, 1e-4);
    EXPECT_EQ(model.nextIntervalDays(state.stability), sample.intervalDays);
}

INSTANTIATE_TEST_SUITE_P(MemoryModel, ReferenceSequenceTest,
                         testing::ValuesIn(kReferenceSequences));

struct RetrievabilityCase {
    double stability;
    double elapsedDays;
    double retrievability;
};

TEST(MemoryModel, RetrievabilityFollowsTheTrainedDecay) {
    // From the TypeScript reference implementation's forgetting curve.
    const std::vector<RetrievabilityCase> cases{
        {1, 0, 1.0},
        {1, 1, 0.9},
        {1, 2, 0.84588465},
        {1, 3, 0.8093881},
        {2.3065, 10, 0.77436692},
        {10, 365, 0.57355868},
    };
    const MemoryModel model;
    for (const auto& sample : cases)
        EXPECT_NEAR(model.retrievability(sample.stability, sample.elapsedDays),
                    sample.retrievability, 1e-7)
            << "stability " << sample.stability << ", " << sample.elapsedDays << " days";
}

struct IntervalCase {
    double desiredRetention;
    double stability;
    std::int64_t intervalDays;
};

TEST(MemoryModel, IntervalFollowsTheDesiredRetention) {
    // Stability 1: the FSRS reference implementation's interval test; stability
    // 10: the TypeScript one. Retention 0.1 would give 3116766 days, past the cap.
    const std::vector<IntervalCase> cases{
        {0.4, 1, 387}, {0.5, 1, 90},
        {0.6, 1, 27},  {0.7, 1, 9},
        {0.8, 1, 3},   {0.9, 1, 1},
        {1.0, 1, 1},   {0.7, 10, 93},
        {0.8, 10, 33}, {0.85, 10, 19},
        {0.9, 10, 10}, {0.95, 10, 4},
        {0.99, 10, 1}, {0.1, 1, MemoryModel::maximumIntervalDays},
    };
    for (const auto& sample : cases) {
        const MemoryModel model(MemoryModel::defaultWeights, sample.desiredRetention);
        EXPECT_EQ(model.nextIntervalDays(sample.stability), sample.intervalDays)
            << "retention " << sample.desiredRetention << ", stability " << sample.stability;
    }
}

TEST(MemoryModel, RefusesARetentionOutsideItsRange) {
    for (const double retention : {0.0, -0.5, 1.01})
        EXPECT_THROW(MemoryModel(MemoryModel::defaultWeights, retention), Exception) << retention;
}

TEST(MemoryModel, RefusesANonPositiveDecay) {
    auto weights = MemoryModel::defaultWeights;
    weights[20] = 0;
    EXPECT_THROW(MemoryModel{weights}, Exception);
}

} // namespace
