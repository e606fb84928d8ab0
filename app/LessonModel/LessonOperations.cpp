#include "LessonOperations.h"

#include "LatinFolding.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace orvalo {
namespace {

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
        if (isRemoved(static_cast<char16_t>(c)))
            continue;
        normalized += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normalized;
}

icu::UnicodeString foldLatin(const icu::UnicodeString& text) {
    const auto& folding = LatinFolding::instance();
    icu::UnicodeString folded;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 codePoint = text.char32At(i);
        i += U16_LENGTH(codePoint);
        if (isCombiningMark(codePoint))
            continue;
        const auto replacement = folding.replacementFor(codePoint);
        if (replacement.empty())
            folded.append(codePoint);
        else
            folded.append(replacement.data(), static_cast<int32_t>(replacement.size()));
    }
    return folded;
}

} // namespace

std::string LessonOperations::normalizeText(std::string_view text) {
    if (isAscii(text))
        return normalizeAscii(text);
    icu::UnicodeString folded =
        foldLatin(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())));
    folded.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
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
            if (learnerText.find(normalizeText(variant)) != std::string::npos)
                return answer;
        }
    }
    return nullptr;
}

} // namespace orvalo
