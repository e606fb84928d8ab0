#pragma once

#include "ClosestVariant.h"

#include <optional>
#include <string_view>
#include <vector>

namespace orvalo {

/// Finds the accepted variant a heard text comes closest to, so a learner whose
/// answer was not accepted can see what was expected and where it differed.
///
/// Texts are compared word by word on the normalised texts the matching uses
/// (LessonOperations::normalizeText): a missing or an extra word costs 1, two
/// swapped neighbours cost 1, and one word heard as another costs their letter
/// edit distance divided by the longer word's length, so "boy" for "voy" costs
/// 1/3. Heard words before and after the variant cost nothing, as the matching
/// accepts them. The cheapest sum, divided by the number of the variant's
/// words, is the distance: 0 for the same words, at most 1.
class NearMissFinder {
public:
    /// The largest distance still shown as a near miss. Tuned on real slips in
    /// five languages: near misses lie at most 1/3 away (one word in three
    /// misheard, missing, extra or swapped), clear misses at least 1/2 away (a
    /// wrong word of a one- or two-word answer, half an answer, a lone short word).
    static constexpr double kNearMissDistance = 0.35;

    /// The variant of `answers` closest to `heard`, the first in order on a
    /// tie; nothing when `heard` or every variant has no word.
    static std::optional<ClosestVariant> closestVariant(const std::vector<AnswerPtr>& answers,
                                                        std::string_view heard);

    /// The closest variant when `heard` has a word, matches no variant
    /// (LessonOperations::selectAnswerFromList) and is at most
    /// kNearMissDistance away; nothing otherwise.
    static std::optional<ClosestVariant> findNearMiss(const std::vector<AnswerPtr>& answers,
                                                      std::string_view heard);

    /// The letter edit distance of two words, each normalised, divided by the
    /// longer one's length in code points: 0 for the same word, 1 for nothing in common.
    static double wordDistance(std::string_view first, std::string_view second);
};

} // namespace orvalo
