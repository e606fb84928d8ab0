#pragma once

#include "Answer.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvalo {

/// The one place where a recognised or chosen text is compared with answers.
class LessonOperations {
public:
    /// Folds Latin diacritics and ligatures, drops combining marks U+0300–U+036F,
    /// lower-cases independently of any locale and removes . , ? ! ¡ ¿ ' " LF -.
    /// Spaces are kept as they are.
    static std::string normalizeText(std::string_view text);

    /// The first answer, in the given order, one of whose variants occurs
    /// (after normalisation) as whole words in the normalised text; nullptr if none.
    /// A variant that normalises to nothing but spaces never matches.
    static AnswerPtr selectAnswerFromList(const std::vector<AnswerPtr>& answers,
                                          std::string_view text);

    /// Whether `variant` occurs in `text`, both already normalised, at the start
    /// or end of `text` or next to a character that is neither a letter nor a
    /// digit, so "no" is found in "no thanks" but not in "know". A blank variant
    /// is found nowhere.
    static bool occursAsWords(std::string_view text, std::string_view variant);

    /// Whether the text, once normalised, has anything left to match.
    static bool isMatchable(std::string_view variant);
};

} // namespace orvalo
