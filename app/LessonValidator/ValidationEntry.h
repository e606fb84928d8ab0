#pragma once

#include <string>

namespace orvalo {

/// One validated answer: its first learning-language wording, what the
/// recogniser made of it, and whether that matched the answer.
struct ValidationEntry {
    std::string originalText;
    std::string recognizedText;
    bool isCorrect = false;
};

} // namespace orvalo
