#include "LessonModel/LessonOperations.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

AnswerPtr answerWith(std::vector<std::string> variants) {
    auto answer = std::make_shared<Answer>();
    answer->learningLang = std::move(variants);
    return answer;
}

} // namespace

TEST(NormalizeText, FoldsLowerCasesAndRemovesTheTenCharacters) {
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
    EXPECT_NE(LessonOperations::normalizeText("I\u2019m good"),
              LessonOperations::normalizeText("I'm good"));
}

TEST(SelectAnswerFromList, FirstAnswerWithAVariantInsideTheTextWins) {
    const auto imGood = answerWith({"Thank you, I'm good."});
    const auto tak = answerWith({"tak"});
    const auto takProsze = answerWith({"tak, proszę"});
    const auto empty = answerWith({""});
    const auto questionMark = answerWith({"?"});
    const auto lodz = answerWith({"ŁÓDŹ"});
    const auto noVariants = answerWith({});
    const auto secondVariant = answerWith({"zebra", "como estas"});

    struct Case {
        std::vector<AnswerPtr> answers;
        std::string text;
        AnswerPtr expected;
    };
    const std::vector<Case> cases{
        {{imGood}, "Yes thank you im good!", imGood},
        {{imGood}, "no", nullptr},
        {{tak}, "takie", tak},
        {{tak, takProsze}, "tak proszę", tak},
        {{takProsze, tak}, "tak proszę", takProsze},
        {{takProsze, tak}, "tak", tak},
        {{tak, empty}, "anything", empty},
        {{empty, tak}, "tak", empty},
        {{questionMark}, "whatever", questionMark},
        {{lodz}, "I live in lodz now", lodz},
        {{secondVariant}, "Hola, ¿cómo estás?", secondVariant},
        {{}, "anything", nullptr},
        {{noVariants}, "anything", nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(LessonOperations::selectAnswerFromList(cases[i].answers, cases[i].text),
                  cases[i].expected)
            << "case " << i << ": " << cases[i].text;
    }
}

TEST(SelectAnswerFromList, LeavesTheAnswersUnchanged) {
    const std::vector<AnswerPtr> answers{answerWith({"B", "Á"}), answerWith({"c"})};
    LessonOperations::selectAnswerFromList(answers, "c");
    EXPECT_EQ(answers[0]->learningLang, (std::vector<std::string>{"B", "Á"}));
}
