#pragma once

#include <string>

namespace orvalo {

/// How a word of an accepted variant lines up with what was heard.
enum class WordMark {
    Same,      ///< heard as written (after normalisation)
    Missing,   ///< in the variant, not heard
    Extra,     ///< heard, not in the variant
    Different, ///< heard as another word, or in swapped order
};

/// One step of the alignment of a variant with a heard text: the variant's
/// word as the author wrote it (empty for Extra) and the heard word as
/// recognised (empty for Missing).
struct AlignedWord {
    WordMark mark = WordMark::Same;
    std::string expected;
    std::string heard;

    bool operator==(const AlignedWord&) const = default;
};

} // namespace orvalo
