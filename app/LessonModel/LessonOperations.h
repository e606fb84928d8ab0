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
    /// (after normalisation) anywhere in the normalised text; nullptr if none.
    static AnswerPtr selectAnswerFromList(const std::vector<AnswerPtr>& answers,
                                          std::string_view text);
};

} // namespace orvalo
