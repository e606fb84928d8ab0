#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvalo {

/// A phrase of the practice history: one question of one lesson, keyed as the
/// progress records key them.
struct PhraseKey {
    std::string lessonId;
    std::string questionKey;

    bool operator==(const PhraseKey&) const = default;
};

/// A phrase key over texts held elsewhere, so a lookup copies no text.
struct PhraseKeyView {
    std::string_view lessonId;
    std::string_view questionKey;

    PhraseKeyView(std::string_view lesson, std::string_view question)
        : lessonId(lesson), questionKey(question) {}
    PhraseKeyView(const PhraseKey& key) : lessonId(key.lessonId), questionKey(key.questionKey) {}

    bool operator==(const PhraseKeyView&) const = default;
};

/// Hashes and compares keys and views alike, for maps looked up by either.
struct PhraseKeyHash {
    using is_transparent = void;

    std::size_t operator()(PhraseKeyView key) const {
        const std::size_t lesson = std::hash<std::string_view>{}(key.lessonId);
        return lesson ^ (std::hash<std::string_view>{}(key.questionKey) + 0x9e3779b97f4a7c15ULL +
                         (lesson << 6) + (lesson >> 2));
    }
};

struct PhraseKeyEqual {
    using is_transparent = void;

    bool operator()(PhraseKeyView left, PhraseKeyView right) const { return left == right; }
};

} // namespace orvalo
