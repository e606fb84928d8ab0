/*
 * Normalises learner and answer texts and matches them word by word. normalizeText takes a fast
 * path for pure ASCII; otherwise it converts to UTF-16, folds Latin letters through the shared
 * LatinFolding table, drops combining marks, lower-cases with the root locale and strips
 * punctuation. selectAnswerFromList normalises the heard text once and each variant per
 * comparison. occursAsWords accepts a hit only when both of its ends fall on a word boundary.
 * isMatchable runs the same normalisation to tell whether a variant could match at all.
 */
#include "LessonOperations.h"

#include "LatinFolding.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace orvalo {
namespace {

// Every entry is a single UTF-16 unit below U+0100, so the ASCII path's char cast and the per-unit
// scan in normalizeText can both test membership here.
constexpr std::u16string_view kToRemove = u".,?!\u00A1\u00BF'\"\n-";

bool isRemoved(char16_t unit) { return kToRemove.find(unit) != std::u16string_view::npos; }

bool isCombiningMark(UChar32 codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain ASCII needs no folding, and its lower case is the ASCII one.
std::string normalizeAscii(std::string_view text) {
    std::string normalized;
    normalized.reserve(text.size());
    for (const char c : text) {
        // The text is all ASCII here, so casting a char to char16_t yields its own code point.
        if (isRemoved(static_cast<char16_t>(c)))
            continue;
        normalized += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normalized;
}

icu::UnicodeString foldLatin(const icu::UnicodeString& text) {
    const auto& folding = LatinFolding::instance();
    icu::UnicodeString folded;
    // Walks by code point: char32At reads a surrogate pair whole, and U16_LENGTH then advances by
    // 2 for it and by 1 otherwise.
    for (int32_t i = 0; i < text.length();) {
        const UChar32 codePoint = text.char32At(i);
        i += U16_LENGTH(codePoint);
        // Dropping combining marks makes decomposed input, such as "e" followed by U+0301, come
        // out as plain "e".
        if (isCombiningMark(codePoint))
            continue;
        const auto replacement = folding.replacementFor(codePoint);
        // When replacementFor returns an empty sequence the code point is kept unchanged.
        if (replacement.empty())
            folded.append(codePoint);
        else
            folded.append(replacement.data(), static_cast<int32_t>(replacement.size()));
    }
    return folded;
}

bool isBlank(std::string_view text) {
    // Only spaces and tabs count as blank, and an empty text is blank too, since find_first_not_of
    // then finds nothing.
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// U8_PREV and U8_NEXT yield a negative value for an ill-formed sequence; it is treated as no
// letter, and so as a word boundary.
bool isLetterOrDigit(UChar32 codePoint) { return codePoint >= 0 && u_isalnum(codePoint); }

// The code point that ends just before `offset` in UTF-8 `text`.
UChar32 codePointBefore(std::string_view text, std::size_t offset) {
    auto index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    // Steps back over exactly one code point from offset; the start bound 0 keeps it inside the
    // text.
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, codePoint);
    return codePoint;
}

// The code point that starts at `offset` in UTF-8 `text`.
UChar32 codePointAt(std::string_view text, std::size_t offset) {
    auto index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()),
            codePoint);
    return codePoint;
}

} // namespace

std::string LessonOperations::normalizeText(std::string_view text) {
    if (isAscii(text))
        return normalizeAscii(text);
    icu::UnicodeString folded =
        foldLatin(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())));
    folded.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
    // Removal runs per UTF-16 unit after lower-casing; every removed character is a single unit,
    // so no surrogate half is ever dropped.
    for (int32_t i = 0; i < folded.length(); ++i) {
        if (!isRemoved(folded.charAt(i)))
            kept.append(folded.charAt(i));
    }
    std::string normalized;
    kept.toUTF8String(normalized);
    return normalized;
}

AnswerPtr LessonOperations::selectAnswerFromList(const std::vector<AnswerPtr>& answers,
                                                 std::string_view text) {
    const std::string learnerText = normalizeText(text);
    for (const auto& answer : answers) {
        for (const auto& variant : answer->learningLang) {
            // Answers are tried in list order and the first variant hit wins, so an earlier answer
            // shadows any later one whose variant also occurs.
            if (occursAsWords(learnerText, normalizeText(variant)))
                return answer;
        }
    }
    return nullptr;
}

bool LessonOperations::occursAsWords(std::string_view text, std::string_view variant) {
    if (isBlank(variant))
        return false;
    // Every occurrence is tested, so a hit inside a word does not hide a later whole-word one:
    // "no" in "know no" fails at offset 1 (after "k") and succeeds at offset 5.
    for (std::size_t start = text.find(variant); start != std::string_view::npos;
         start = text.find(variant, start + 1)) {
        const std::size_t end = start + variant.size();
        const bool boundaryBefore = start == 0 || !isLetterOrDigit(codePointBefore(text, start));
        const bool boundaryAfter = end == text.size() || !isLetterOrDigit(codePointAt(text, end));
        if (boundaryBefore && boundaryAfter)
            return true;
    }
    return false;
}

bool LessonOperations::isMatchable(std::string_view variant) {
    // A variant that is only punctuation, such as "?!", normalises to an empty text and so could
    // never be selected.
    return !isBlank(normalizeText(variant));
}

} // namespace orvalo
