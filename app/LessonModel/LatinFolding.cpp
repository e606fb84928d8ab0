/*
 * Builds, once per process, a table from Latin letters with diacritics and from ligatures to ASCII
 * letters. The constructor walks fixed Unicode blocks and keeps only cased Latin letters. It runs
 * each one through ICU's Latin-ASCII transliterator and stores the result only when that result is
 * ASCII letters that differ from the input. Later lookups are a hash-map find with no ICU calls.
 */
#include "LatinFolding.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orvalo {
namespace {

// Blocks that hold Latin letters with diacritics, and the Latin ligatures.
constexpr std::array<std::pair<UChar32, UChar32>, 6> kLatinBlocks{{
    {0x00C0, 0x024F}, // Latin-1 Supplement letters, Latin Extended-A and -B
    {0x1E00, 0x1EFF}, // Latin Extended Additional
    {0x2C60, 0x2C7F}, // Latin Extended-C
    {0xA720, 0xA7FF}, // Latin Extended-D
    {0xAB30, 0xAB6F}, // Latin Extended-E
    {0xFB00, 0xFB06}, // Latin ligatures
}};

// Leaves out code points in the blocks that are not upper, lower or title case letters, and any
// that are not of the Latin script. A failed script lookup also counts as not Latin.
bool isLatinCasedLetter(UChar32 codePoint) {
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(codePoint, &status) != USCRIPT_LATIN || U_FAILURE(status))
        return false;
    const auto category = u_charType(codePoint);
    return category == U_UPPERCASE_LETTER || category == U_LOWERCASE_LETTER ||
           category == U_TITLECASE_LETTER;
}

// Rejects an empty result as well as any result holding digits, punctuation or non-ASCII units.
// Letters that the transform drops or maps to other characters are therefore left unfolded.
bool isAsciiLetters(const icu::UnicodeString& text) {
    if (text.isEmpty())
        return false;
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if (!((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')))
            return false;
    }
    return true;
}

} // namespace

const LatinFolding& LatinFolding::instance() {
    // A function-local static, so the table is built on the first call and C++ runs its
    // construction only once even when first calls overlap.
    static const LatinFolding table;
    return table;
}

LatinFolding::LatinFolding() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toAscii(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    // Without the transform no table can be built. The constructor throws, and since the static
    // was never initialised, the next instance() call tries again.
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU Latin-ASCII transform unavailable: ") +
                                 u_errorName(status));
    for (const auto& [first, last] : kLatinBlocks) {
        for (UChar32 codePoint = first; codePoint <= last; ++codePoint) {
            if (!isLatinCasedLetter(codePoint))
                continue;
            icu::UnicodeString folded(codePoint);
            toAscii->transliterate(folded);
            // The second test leaves out letters the transform returns unchanged. ß becomes "ss",
            // which passes both tests and is stored.
            if (isAsciiLetters(folded) && folded != icu::UnicodeString(codePoint))
                _replacements.emplace(codePoint,
                                      std::u16string(folded.getBuffer(), folded.length()));
        }
    }
}

std::u16string_view LatinFolding::replacementFor(UChar32 codePoint) const {
    const auto found = _replacements.find(codePoint);
    // An empty view means the code point has no entry and keeps its own form.
    return found == _replacements.end() ? std::u16string_view{} : found->second;
}

} // namespace orvalo
