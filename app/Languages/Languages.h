#pragma once

#include <array>
#include <string_view>

namespace orvalo {

/// Everything the system needs per supported language.
struct LangProps {
    std::string_view code;
    /// The language's name in the interface's language (English), one form for all.
    std::string_view displayName;
    /// Case-insensitive, unanchored pattern matched against synthesiser names.
    std::string_view ttsLangPattern;
    std::string_view asrLang;
    std::string_view goodMorning;
    std::string_view goodAfternoon;
    std::string_view goodEvening;
    std::string_view howAreYou;
    std::string_view imGood;
    std::string_view whatToTalkAbout;
    /// What the learner says to review the phrases that are due.
    std::string_view review;
};

/// The fixed language table, in the order en, es, de, pt, pl.
class Languages {
public:
    static const std::array<LangProps, 5>& all();
    /// Exact, case-sensitive lookup by two-letter code; nullptr when unknown.
    static const LangProps* find(std::string_view code);
    static bool contains(std::string_view code) { return find(code) != nullptr; }
};

} // namespace orvalo
