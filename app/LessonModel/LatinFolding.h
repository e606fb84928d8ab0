#pragma once

#include <unicode/umachine.h>

#include <string_view>
#include <unordered_map>

namespace orvalo {

/// The table that replaces Latin letters with diacritics and Latin ligatures
/// by their plain ASCII base letters (ą→a, ł→l, ß→ss, æ→ae, ﬁ→fi). Built once
/// from ICU's Latin-ASCII transform, restricted to Latin letters so that
/// punctuation such as U+2019 and letters of other scripts stay as they are.
class LatinFolding {
public:
    static const LatinFolding& instance();

    /// The ASCII replacement of a code point, or an empty view when it stays.
    std::u16string_view replacementFor(UChar32 codePoint) const;

private:
    LatinFolding();
    std::unordered_map<UChar32, std::u16string> _replacements;
};

} // namespace orvalo
