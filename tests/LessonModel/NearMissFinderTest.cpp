/*
 * Tests NearMissFinder, which finds the variant closest to what recognition heard and decides
 * whether it is close enough to be a near miss. closestVariant returns the best variant, with its
 * answer, distance and word alignment, however far it is. findNearMiss returns a result only for
 * close texts, and its distance never exceeds kNearMissDistance. wordDistance scores one pair of
 * words. The table checks near and clear misses in English, Spanish, German, Portuguese and
 * Polish.
 */
#include "LessonModel/NearMissFinder.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

using Variants = std::vector<std::string>;

// Builds one answer per list of variants, in the same order, so answers[i] holds the ith input
// list.
std::vector<AnswerPtr> answersWith(const std::vector<Variants>& variantsPerAnswer) {
    std::vector<AnswerPtr> answers;
    for (const auto& variants : variantsPerAnswer) {
        auto answer = std::make_shared<Answer>();
        answer->learningLang = variants;
        answers.push_back(std::move(answer));
    }
    return answers;
}

// "Voy>boy a +um Madrid -hoy": same words as written, "expected>heard" for a
// different one, "-" before a missing and "+" before an extra one.
std::string marksOf(const std::vector<AlignedWord>& alignment) {
    // Expected words keep the variant's own spelling and punctuation, while heard words appear as
    // recognised, so a mark reads, for example, "gracias.>gracia".
    std::string marks;
    for (const auto& word : alignment) {
        if (!marks.empty())
            marks += ' ';
        switch (word.mark) {
        case WordMark::Same:
            marks += word.expected;
            break;
        case WordMark::Different:
            marks += word.expected + ">" + word.heard;
            break;
        case WordMark::Missing:
            marks += "-" + word.expected;
            break;
        case WordMark::Extra:
            marks += "+" + word.heard;
            break;
        }
    }
    return marks;
}

// Marks cover only the matched stretch: heard words before or after it are left out, as the row
// with text around "boy a madrid" shows.
struct Case {
    const char* what;
    std::string heard;
    std::vector<Variants> answers;
    // Empty when the text must not count as a near miss.
    std::string variant;
    std::string marks;
};

// What learners say and recognition writes, in the five learning languages.
// clang-format off
const std::vector<Case> kCases{
    // Near misses.
    {"en: a word misheard", "thank you I'm goat", {{"Thank you, I'm good."}},
     "Thank you, I'm good.", "Thank you, I'm good.>goat"},
    {"en: a number said as a word", "I have two cats", {{"I have 2 cats"}, {"I have a dog"}},
     "I have 2 cats", "I have 2>two cats"},
    {"en: word order swapped", "I you love", {{"I love you"}}, "I love you", "I love>you you>love"},
    {"en: an article dropped", "where is station", {{"Where is the station?"}},
     "Where is the station?", "Where is -the station?"},
    {"en: a word too many", "I would really like a coffee", {{"I would like a coffee"}},
     "I would like a coffee", "I would +really like a coffee"},
    {"en: one-word answer", "animal", {{"Animals"}, {"Colours"}}, "Animals", "Animals>animal"},
    {"es: a consonant misheard", "boy a Madrid", {{"Me quedo en casa"}, {"Voy a Madrid"}},
     "Voy a Madrid", "Voy>boy a Madrid"},
    {"es: words before and after are free", "thank you im good boy a madrid hoy", {{"Voy a Madrid"}},
     "Voy a Madrid", "Voy>boy a Madrid"},
    {"es: diacritics and punctuation removed", "esta bien gracia", {{"Está bien, gracias."}},
     "Está bien, gracias.", "Está bien, gracias.>gracia"},
    {"es: a number said as a word", "tengo dos hermanos", {{"Tengo 2 hermanos"}},
     "Tengo 2 hermanos", "Tengo 2>dos hermanos"},
    {"es: the second variant is closer", "quiero un cafe con lecha", {{"Un té, por favor", "Quiero un café con leche"}},
     "Quiero un café con leche", "Quiero un café con leche>lecha"},
    {"de: word order swapped", "ich gestern habe gegessen", {{"Ich habe gestern gegessen."}},
     "Ich habe gestern gegessen.", "Ich habe>gestern gestern>habe gegessen."},
    {"de: umlaut folded, a letter dropped", "Ich mochte ein Bir", {{"Ich möchte ein Bier."}},
     "Ich möchte ein Bier.", "Ich möchte ein Bier.>Bir"},
    {"de: one-word answer", "dange", {{"Danke"}, {"Bitte"}}, "Danke", "Danke>dange"},
    {"pt: a vowel misheard", "obrigada pela ajuda", {{"Obrigado pela ajuda"}},
     "Obrigado pela ajuda", "Obrigado>obrigada pela ajuda"},
    {"pt: diacritics removed", "eu quero um cafe", {{"Eu quero um café, por favor."}},
     "Eu quero um café, por favor.", "Eu quero um café, -por -favor."},
    {"pl: ogonki removed, an ending misheard", "gdzie jest dworcu", {{"Gdzie jest dworzec?"}},
     "Gdzie jest dworzec?", "Gdzie jest dworzec?>dworcu"},
    {"pl: a number said as a word", "mam dwa koty", {{"Mam 2 koty"}}, "Mam 2 koty", "Mam 2>dwa koty"},
    {"pl: a letter misheard", "dziekuje pardzo", {{"Dziękuję bardzo"}}, "Dziękuję bardzo", "Dziękuję bardzo>pardzo"},
    // Clear misses.
    {"en: another answer of the question", "no", {{"yes"}, {"no"}}, "", ""},
    {"en: a different reply", "I don't know", {{"yes"}, {"no"}}, "", ""},
    {"en: a two-letter slip in a short word", "yeah", {{"yes"}, {"no"}}, "", ""},
    {"en: a very short text", "the", {{"Where is the station?"}}, "", ""},
    {"es: a very short text", "a", {{"Voy a Madrid"}}, "", ""},
    {"es: something else", "no lo sé", {{"Voy a Madrid"}, {"Me quedo en casa"}}, "", ""},
    {"de: the other answer", "nein danke", {{"Ja, bitte."}, {"Nein, danke."}}, "", ""},
    {"de: a wrong one-word answer", "ja", {{"Nein"}}, "", ""},
    {"pt: another greeting", "bom dia", {{"Boa noite"}}, "", ""},
    {"pt: half the answer", "por favor", {{"Eu quero um café, por favor."}}, "", ""},
    {"pl: half the answer", "poproszę kawę", {{"Poproszę kawę z mlekiem i cukrem"}}, "", ""},
    {"pl: a short word", "no", {{"nie"}, {"tak"}}, "", ""},
    {"pl: no words", "?", {{"tak"}}, "", ""},
    {"nothing heard", "", {{"tak"}}, "", ""},
    {"no variant with words", "tak", {{"?", "-"}, {}}, "", ""},
};
// clang-format on

} // namespace

// For a clear miss only the absence of a near miss is checked, and the closest distance is added
// to the failure message to show how far the text was.
TEST(NearMissFinder, TellsNearMissesFromClearMissesInEveryLanguage) {
    for (const Case& c : kCases) {
        const auto answers = answersWith(c.answers);
        const auto nearMiss = NearMissFinder::findNearMiss(answers, c.heard);
        const auto closest = NearMissFinder::closestVariant(answers, c.heard);
        const std::string distance = closest ? std::to_string(closest->distance) : "none";
        if (c.variant.empty()) {
            EXPECT_FALSE(nearMiss) << c.what << ": " << distance;
            continue;
        }
        ASSERT_TRUE(nearMiss) << c.what << ": " << distance;
        EXPECT_EQ(nearMiss->variant, c.variant) << c.what;
        EXPECT_EQ(marksOf(nearMiss->alignment), c.marks) << c.what;
        EXPECT_LE(nearMiss->distance, NearMissFinder::kNearMissDistance) << c.what;
        // The returned answer must be the one whose variants include the returned variant.
        const bool sameAnswer =
            std::find(nearMiss->answer->learningLang.begin(), nearMiss->answer->learningLang.end(),
                      c.variant) != nearMiss->answer->learningLang.end();
        EXPECT_TRUE(sameAnswer) << c.what << ": the answer holding the variant";
    }
}

TEST(NearMissFinder, DistanceCountsWordsAndScalesLetters) {
    struct DistanceCase {
        std::string heard;
        std::string variant;
        double distance;
    };
    // Distance is the sum of word costs divided by the variant's word count. A different word
    // costs its wordDistance, a missing or inserted word inside the match costs 1, and heard words
    // around the match cost nothing. So "boy a Madrid" costs 1/3 for boy against Voy, divided by 3
    // words, and "voy madrid" costs 1 for the missing a, divided by 3.
    for (const auto& c : std::vector<DistanceCase>{
             {"boy a Madrid", "Voy a Madrid", (1.0 / 3) / 3},
             {"voy a madrid", "¡Voy a Madrid!", 0.0},
             {"voy madrid", "Voy a Madrid", 1.0 / 3},
             {"voy pues a madrid", "Voy a Madrid", 1.0 / 3},
             {"la la voy a madrid hoy y luego", "Voy a Madrid", 0.0},
             {"a madrid voy", "Voy a Madrid", 1.0 / 3},
             {"madrid a", "Voy a Madrid", (1.0 + 1.0) / 3},
             {"xyz", "abc", 1.0},
             {"Łódź", "lodz", 0.0},
         }) {
        const auto closest = NearMissFinder::closestVariant(answersWith({{c.variant}}), c.heard);
        ASSERT_TRUE(closest) << c.heard;
        EXPECT_NEAR(closest->distance, c.distance, 1e-9) << c.heard << " / " << c.variant;
    }
}

TEST(NearMissFinder, WordDistanceIsTheLetterEditDistanceOverTheLongerWord) {
    // This is the letter edit distance divided by the longer word's length, after case and
    // diacritics are folded. dworzec to dworcu takes 3 edits over 7 letters, and 2 against dos
    // shares no letters, giving 3/3. Two empty words give 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(NearMissFinder::wordDistance("boy", "voy"), 1.0 / 3);
    EXPECT_DOUBLE_EQ(NearMissFinder::wordDistance("Kühe", "kuhe"), 0.0);
    EXPECT_DOUBLE_EQ(NearMissFinder::wordDistance("2", "dos"), 1.0);
    EXPECT_DOUBLE_EQ(NearMissFinder::wordDistance("dworzec", "dworcu"), 3.0 / 7);
    EXPECT_DOUBLE_EQ(NearMissFinder::wordDistance("", ""), 0.0);
}

TEST(NearMissFinder, OfEqualVariantsTheFirstInOrderIsClosest) {
    // Both variants normalise to the same words, so they score the same against "boy a madrid",
    // and the tie goes to the first answer in list order.
    const auto answers = answersWith({{"Voy a Madrid"}, {"voy a madrid!"}});
    const auto closest = NearMissFinder::closestVariant(answers, "boy a madrid");
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->answer, answers[0]);
    EXPECT_EQ(closest->variant, "Voy a Madrid");
}

TEST(NearMissFinder, ClosestVariantIsFoundHoweverFar) {
    // Even a total mismatch is returned, with distance 1 and a single Different mark; only
    // findNearMiss applies the kNearMissDistance cut.
    const auto closest = NearMissFinder::closestVariant(answersWith({{"Nein"}}), "ja");
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->variant, "Nein");
    EXPECT_DOUBLE_EQ(closest->distance, 1.0);
    EXPECT_EQ(marksOf(closest->alignment), "Nein>ja");
}
