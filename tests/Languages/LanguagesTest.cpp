/*
 * Checks the language table: its five entries in table order, lookup by exact code, some phrases
 * and review words per language, and the synthesiser-language patterns. A pattern is tried through
 * patternFinds. It compiles the entry's ttsLangPattern as a case-insensitive ECMAScript regex and
 * uses regex_search rather than regex_match, so a pattern can hit anywhere inside a voice's
 * language name.
 */
#include "Languages/Languages.h"

#include <gtest/gtest.h>

#include <regex>

using namespace orvalo;

namespace {

bool patternFinds(std::string_view code, const std::string& candidate) {
    // find's result is dereferenced as it comes, so the helper is only called with codes the table
    // holds.
    const std::regex pattern(std::string(Languages::find(code)->ttsLangPattern),
                             std::regex::icase | std::regex::ECMAScript);
    return std::regex_search(candidate, pattern);
}

} // namespace

TEST(Languages, ListsFiveEntriesInTableOrder) {
    std::vector<std::string_view> names;
    for (const auto& props : Languages::all())
        names.push_back(props.displayName);
    EXPECT_EQ(names, (std::vector<std::string_view>{"English", "Spanish", "German", "Portuguese",
                                                    "Polish"}));
}

TEST(Languages, LookupIsByExactLowerCaseCode) {
    // Only exact lower-case codes are found: upper case, a region suffix, the empty string and an
    // unlisted language all miss.
    const std::vector<std::pair<std::string, bool>> cases{
        {"en", true}, {"pl", true}, {"EN", false}, {"en-US", false}, {"", false}, {"fr", false}};
    for (const auto& [code, found] : cases)
        EXPECT_EQ(Languages::contains(code), found) << code;
    EXPECT_EQ(Languages::find("pl")->goodMorning, "Dzień dobry");
    EXPECT_EQ(Languages::find("pl")->goodEvening, "Dobry wieczór");
    EXPECT_EQ(Languages::find("es")->whatToTalkAbout, "¡Genial! ¿De qué quieres hablar?");
    EXPECT_EQ(Languages::find("de")->imGood, "Danke, mir geht es gut.");
}

TEST(Languages, EveryLanguageSaysReviewInItsOwnWords) {
    std::vector<std::string_view> words;
    for (const auto& props : Languages::all())
        words.push_back(props.review);
    EXPECT_EQ(words, (std::vector<std::string_view>{"Review", "Repaso", "Wiederholung", "Revisão", "Powtórka"}));
}

TEST(Languages, SynthesiserPatternsMatchAnywhereIgnoringCase) {
    // The English pattern takes en-US in any case, a three-letter code and a full name, but not
    // en-GB; in the same way de-DE and pt-PT match while de-AT and pt-BR do not.
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {"en", "en-US", true},  {"en", "EN-us", true},    {"en", "eng", true},
        {"en", "English (United States)", true},          {"en", "en-GB", false},
        {"de", "de-DE", true},  {"de", "ger", true},      {"de", "deu", true},
        {"de", "de-AT", false}, {"pt", "pt-PT", true},    {"pt", "pt-BR", false},
        {"pl", "pl-PL", true},  {"es", "spa", true},
    };
    for (const auto& [code, candidate, matches] : cases)
        EXPECT_EQ(patternFinds(code, candidate), matches) << code << " " << candidate;
}
