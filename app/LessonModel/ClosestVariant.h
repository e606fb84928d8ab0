#pragma once

#include "AlignedWord.h"
#include "Answer.h"

#include <string>
#include <vector>

namespace orvalo {

/// The accepted variant nearest to a heard text, found by NearMissFinder.
struct ClosestVariant {
    AnswerPtr answer;
    /// The variant as the author wrote it.
    std::string variant;
    /// 0 when the words are the same, up to 1 when nothing lines up.
    double distance = 1.0;
    /// The variant's words in order, with the heard words between them that
    /// it lacks; heard words before its first and after its last word are
    /// left out, as the matching accepts them.
    std::vector<AlignedWord> alignment;
};

} // namespace orvalo
