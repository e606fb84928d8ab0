/*
 * Tests the text helpers used to recognise which answer a learner said. normalizeText folds
 * letters and strips a small set of characters. selectAnswerFromList picks the first answer that
 * has a variant appearing as whole words in a normalised text, and isMatchable says whether a
 * variant can ever match. The tables fix which characters are removed or kept, where word
 * boundaries fall, and which answer wins when several could match.
 */
#include "LessonModel/LessonOperations.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Builds an answer with only its variants set; every other field keeps its default.
AnswerPtr answerWith(std::vector<std::string> variants) {
    auto answer = std::make_shared<Answer>();
    answer->learningLang = std::move(variants);
    return answer;
}

} // namespace

TEST(NormalizeText, FoldsLowerCasesAndRemovesTheTenCharacters) {
    // Ligatures and ß expand to two letters. Removing a hyphen that sits between spaces leaves
    // both spaces, and removing a line feed joins the words on either side.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Thank you, I'm good.", "thank you im good"},
        {"¿Cómo estás?", "como estas"},
        {"¡Genial!", "genial"},
        {"ŁÓDŹ", "lodz"},
        {"Zażółć gęślą jaźń", "zazolc gesla jazn"},
        {"Straße", "strasse"},
        {"Æsop ŒUVRE ﬁsh", "aesop oeuvre fish"},
        {"São João, coração", "sao joao coracao"},
        {"Mañana über Ça", "manana uber ca"},
        {"e\u0301le\u0300ve", "eleve"},                     // combining marks dropped
        {"say \"hi\" - now\nplease", "say hi  nowplease"},   // quote, hyphen, line feed
        {"  two  spaces ", "  two  spaces "},               // spaces kept as they are
        {"it\u2019s", "it\u2019s"},                         // U+2019 stays
        {"a:b;c 1\u20132", "a:b;c 1\u20132"},               // colon, semicolon, en dash, digits stay
        {"ПРИВЕТ Йод", "привет йод"},                       // other scripts only lower-cased
        {"ΟΔΟΣ", "οδος"},                                   // final sigma, locale-independent
        {"İSTANBUL", "istanbul"},                           // dotted capital I folds to I
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LessonOperations::normalizeText(text), expected) << text;
}

TEST(NormalizeText, TypographicApostropheDoesNotEqualThePlainOne) {
    // U+2019 is not among the removed characters, so a phrase typed with it never matches one
    // typed with a plain apostrophe.
    EXPECT_NE(LessonOperations::normalizeText("I\u2019m good"),
              LessonOperations::normalizeText("I'm good"));
}

TEST(SelectAnswerFromList, FirstAnswerWithAVariantAsWholeWordsInTheTextWins) {
    const auto imGood = answerWith({"Thank you, I'm good."});
    const auto tak = answerWith({"tak"});
    const auto takProsze = answerWith({"tak, proszę"});
    const auto empty = answerWith({""});
    const auto questionMark = answerWith({"?"});
    const auto blank = answerWith({" - "});
    const auto lodz = answerWith({"ŁÓDŹ"});
    const auto noVariants = answerWith({});
    const auto secondVariant = answerWith({"zebra", "como estas"});
    const auto yes = answerWith({"Yes"});
    const auto no = answerWith({"No"});
    const auto two = answerWith({"2"});
    const auto manana = answerWith({"mañana"});

    struct Case {
        std::vector<AnswerPtr> answers;
        std::string text;
        AnswerPtr expected;
    };
    // Answers are tried in list order, so on "tak proszę" the result depends only on which of tak
    // and takProsze comes first. A variant must line up with whole words of the text, so it is not
    // found inside takie, eyes or 22.
    const std::vector<Case> cases{
        {{imGood}, "Yes thank you im good!", imGood},
        {{imGood}, "no", nullptr},
        {{tak}, "takie", nullptr},                      // inside a longer word
        {{tak}, "tak", tak},                            // the whole text
        {{tak}, "no tak", tak},                         // at the end
        {{tak}, "tak, tak", tak},                       // at the start, before a space
        {{tak}, "to jest takie tak", tak},              // a later occurrence counts
        {{tak, takProsze}, "tak proszę", tak},
        {{takProsze, tak}, "tak proszę", takProsze},
        {{takProsze, tak}, "tak", tak},
        {{no, yes}, "yesterday", nullptr},
        {{no, yes}, "I don't know", nullptr},
        {{no, yes}, "I know, yes", yes},
        {{no, yes}, "no:yes", no},                      // a colon stays and separates
        {{yes}, "eyes", nullptr},
        {{two}, "22 apples", nullptr},                  // digits join a word too
        {{two}, "2 apples", two},
        {{manana}, "hasta mañana", manana},
        {{manana}, "mañanas", nullptr},
        {{lodz}, "I live in lodz now", lodz},
        {{lodz}, "lodzia", nullptr},
        {{tak}, "ótak", nullptr},                       // a folded letter before it
        {{tak, empty}, "anything", nullptr},            // empty never matches
        {{empty, tak}, "tak", tak},
        {{questionMark}, "whatever", nullptr},          // only removed characters
        {{questionMark}, "?", nullptr},
        {{blank}, "two words", nullptr},                // only removed characters and spaces
        {{secondVariant}, "Hola, ¿cómo estás?", secondVariant},
        {{}, "anything", nullptr},
        {{noVariants}, "anything", nullptr},
    };
    // Variants that normalise to nothing but spaces, and answers with no variants, are skipped
    // rather than matching every text.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(LessonOperations::selectAnswerFromList(cases[i].answers, cases[i].text),
                  cases[i].expected)
            << "case " << i << ": " << cases[i].text;
    }
}

TEST(IsMatchable, FalseWhenNothingButSpacesIsLeftOnceNormalised) {
    // A variant of a single digit is matchable, while one left with only spaces or nothing after
    // normalising is not.
    const std::vector<std::pair<std::string, bool>> cases{
        {"tak", true}, {"?", false}, {"", false}, {" ¿? ", false}, {"\t-", false}, {"1", true},
    };
    for (const auto& [variant, expected] : cases)
        EXPECT_EQ(LessonOperations::isMatchable(variant), expected) << variant;
}

TEST(SelectAnswerFromList, LeavesTheAnswersUnchanged) {
    const std::vector<AnswerPtr> answers{answerWith({"B", "Á"}), answerWith({"c"})};
    // The result is discarded because the check is only that matching does not rewrite the stored
    // variants in place.
    LessonOperations::selectAnswerFromList(answers, "c");
    EXPECT_EQ(answers[0]->learningLang, (std::vector<std::string>{"B", "Á"}));
}
