#pragma once

#include "LessonModel/ClosestVariant.h"

#include <optional>
#include <string>

namespace orvalo {

/// One validated answer: its first learning-language wording, what the
/// recogniser made of it, and whether that matched the answer.
struct ValidationEntry {
    std::string originalText;
    std::string recognizedText;
    bool isCorrect = false;
    /// For a failed check, the answer's variant nearest to the recognised
    /// text: tells a misheard answer from a lesson that lacks a wording.
    std::optional<ClosestVariant> closest;
};

} // namespace orvalo
