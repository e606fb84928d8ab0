/*
 * Tests the question card and its answer cards on their own, without the rest of the lesson
 * editor. The Card fixture builds a QuestionEditorWidgetController over a question asking "Tea?"
 * with the given answers. It records each button the card forwards into actions, and each report
 * meant for the lesson check into edits, as short strings, so every test compares plain string
 * lists. Confirmations come from a fake dialog service that answers from a prepared list and logs
 * what it showed.
 */
#include "LessonEditor/QuestionEditorWidgetController.h"
#include "support/TeacherFakes.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Builds an answer whose learning-language texts are the given variants, in order, with one
// known-language translation.
AnswerPtr answerOf(std::vector<std::string> variants, std::string known = "") {
    auto made = std::make_shared<Answer>();
    made->learningLang = std::move(variants);
    made->knownLang = std::move(known);
    return made;
}

struct Card {
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    QuestionPtr question = std::make_shared<Question>();
    // Forwarded buttons in press order, for example "say tea/té" or "validate tea".
    std::vector<std::string> actions;
    /// What the cards reported to the lesson check.
    std::vector<std::string> edits;
    /// The editor's view, which the card's dialogs open over.
    QQuickItem view;
    std::unique_ptr<QuestionEditorWidgetController> controller;

    // The dialogs are bound to the view before the controller exists, so any confirmation a card
    // asks for opens over that view.
    explicit Card(std::vector<AnswerPtr> answers) {
        dialogs->bind(&view);
        question->ask->learningLang = "Tea?";
        question->answers = std::move(answers);
        // The actions are given in this order: delete question, say a pair, ask a question,
        // validate an answer. Then come the three lesson-check reports: a field typed into, a
        // variant row removed, and the card reshaped.
        controller = std::make_unique<QuestionEditorWidgetController>(
            question, dialogs,
            QuestionEditorWidgetController::Actions{
                [this] { actions.push_back("delete question"); },
                [this](const TranslationPair& pair) { actions.push_back("say " + pair.learningLang + "/" + pair.knownLang); },
                [this](QuestionPtr asked) { actions.push_back("ask " + asked->ask->learningLang); },
                [this](AnswerPtr validated) { actions.push_back("validate " + validated->learningLang.front()); },
                CardEdits{[this](LessonField field) { edits.push_back(describe(field)); },
                          [this](AnswerPtr answer, std::size_t row) {
                              // Keeps the answer's first remaining variant and the index of the
                              // row that went, for example "removed coffee 1" after row 1 of
                              // {"coffee", "a coffee"} is deleted.
                              edits.push_back("removed " + answer->learningLang.front() + " " + std::to_string(row));
                          },
                          [this] { edits.push_back("reshaped"); }}});
    }
    // Finds the edited record by pointer identity, not by text: the question itself, an answer by
    // its position, or else "another record". An expired weak pointer locks to null, and null
    // equals none of these. The field enum is printed as its number, and the variant row is added
    // only when the field has one, for example "typed answer 1 field 5 variant 1".
    std::string describe(const LessonField& field) const {
        const auto record = field.record.lock();
        std::string where = record == question ? "question" : "another record";
        for (std::size_t a = 0; a < question->answers.size(); ++a)
            if (record == question->answers[a])
                where = "answer " + std::to_string(a);
        return "typed " + where + " field " + std::to_string(static_cast<int>(field.field)) +
               (field.variant ? " variant " + std::to_string(*field.variant) : "");
    }
    AnswerEditorWidgetController* answer(int i) const {
        // Answer cards come back as QObjects. qobject_cast gives null for an entry of another
        // type, and at() needs i in range.
        return qobject_cast<AnswerEditorWidgetController*>(controller->answers().at(i));
    }
};

} // namespace

// Five variants plus one add make six, after which adding is switched off and a second add changes
// nothing. Deleting row 3 ("4") moves "5" and the new empty row up, leaving five, so adding is
// offered again. The spy counts two signals: the accepted add and the delete.
TEST(AnswerEditorWidgetController, OffersToAddVariantsUpToSix) {
    Card card({answerOf({"1", "2", "3", "4", "5"})});
    AnswerEditorWidgetController* answer = card.answer(0);
    QSignalSpy rows(answer, &AnswerEditorWidgetController::variantRowsChanged);
    EXPECT_TRUE(answer->canAddVariant());
    answer->onAddAnswerVariant();
    EXPECT_FALSE(answer->canAddVariant());
    answer->onAddAnswerVariant();
    EXPECT_EQ(card.question->answers[0]->learningLang.size(), 6u);
    answer->onDeleteAnswerVariant(3);
    EXPECT_TRUE(answer->canAddVariant());
    EXPECT_EQ(card.question->answers[0]->learningLang, (std::vector<std::string>{"1", "2", "3", "5", ""}));
    EXPECT_EQ(answer->variants(), (QStringList{"1", "2", "3", "5", ""}));
    EXPECT_EQ(rows.count(), 2);
}

// A stored record with seven variants is not cut down to six; all of them show, and the add button
// stays off.
TEST(AnswerEditorWidgetController, ARecordWithMoreThanSixVariantsIsShownWholeWithoutTheAddButton) {
    Card card({answerOf({"1", "2", "3", "4", "5", "6", "7"})});
    EXPECT_EQ(card.answer(0)->variants().size(), 7);
    EXPECT_FALSE(card.answer(0)->canAddVariant());
}

// Deleting row 0 is ignored, while deleting row 1 leaves the single first variant.
TEST(AnswerEditorWidgetController, TheFirstVariantCannotBeDeleted) {
    Card card({answerOf({"tea", "a tea"})});
    card.answer(0)->onDeleteAnswerVariant(0);
    EXPECT_EQ(card.question->answers[0]->learningLang, (std::vector<std::string>{"tea", "a tea"}));
    card.answer(0)->onDeleteAnswerVariant(1);
    EXPECT_EQ(card.question->answers[0]->learningLang, std::vector<std::string>{"tea"});
}

TEST(AnswerEditorWidgetController, SaysOnlyTheFirstVariantAndOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        std::vector<std::string> variants;
        bool canSay;
        std::vector<std::string> actions;
    };
    // Saying sends the first variant with the answer's translation; with no variant, saying is off
    // and say() forwards nothing.
    const Case cases[] = {
        {"two variants", {"tea", "a tea"}, true, {"say tea/té"}},
        {"no variant", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card card({answerOf(c.variants, "té")});
        EXPECT_EQ(card.answer(0)->canSay(), c.canSay);
        EXPECT_EQ(card.answer(0)->variants().size(), static_cast<qsizetype>(c.variants.size()));
        card.answer(0)->say();
        EXPECT_EQ(card.actions, c.actions);
    }
}

// Validating is refused until the question card is told that speech can validate; that flag
// reaches every answer card, and only then does validate() forward the answer.
TEST(AnswerEditorWidgetController, ValidatesOnlyOnceSpeechIsReady) {
    Card card({answerOf({"tea"})});
    EXPECT_FALSE(card.answer(0)->canValidate());
    card.answer(0)->validate();
    EXPECT_TRUE(card.actions.empty());
    card.controller->setCanValidate(true);
    EXPECT_TRUE(card.answer(0)->canValidate());
    EXPECT_EQ(card.answer(0)->validateTooltip(), "Validate answer: espeak-ng synthesises it and the recogniser must "
                                                 "understand that speech as this answer");
    card.answer(0)->validate();
    EXPECT_EQ(card.actions, std::vector<std::string>{"validate tea"});
}

// A new answer is one empty variant with an empty translation. It counts as sayable because a
// variant exists, even an empty one, and it is reported to the lesson check only as "reshaped".
TEST(QuestionEditorWidgetController, ANewAnswerHasOneEmptyVariantAndCanBeSaid) {
    Card card({});
    QSignalSpy answersChanged(card.controller.get(), &QuestionEditorWidgetController::answersChanged);
    card.controller->addAnswer();
    ASSERT_EQ(card.question->answers.size(), 1u);
    EXPECT_EQ(card.question->answers[0]->learningLang, std::vector<std::string>{""});
    EXPECT_EQ(card.question->answers[0]->knownLang, "");
    EXPECT_TRUE(card.answer(0)->canSay());
    EXPECT_EQ(answersChanged.count(), 1);
    EXPECT_EQ(card.edits, std::vector<std::string>{"reshaped"});
}

TEST(QuestionEditorWidgetController, DeletingAnAnswerAsksAndTheOtherCardsKeepTheirRecords) {
    // Runs once cancelling and once confirming. The deletion waits for the dialog's answer, hence
    // the short wait before checking.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "yes" : "cancel");
        Card card({answerOf({"tea"}), answerOf({"coffee"}), answerOf({"water"})});
        card.dialogs->answers = {confirm};
        card.answer(1)->deleteAnswer();
        QTest::qWait(1);
        EXPECT_EQ(card.dialogs->shown,
                  std::vector<std::string>{"confirm Delete Answer: Are you sure you want to delete this answer?"});
        ASSERT_EQ(card.controller->answers().size(), confirm ? 2 : 3);
        EXPECT_EQ(card.answer(0)->variants(), QStringList{"tea"});
        // After the middle card goes, the card now at index 1 must still write into the "water"
        // record, which is the last answer of the question.
        EXPECT_EQ(card.answer(confirm ? 1 : 2)->variants(), QStringList{"water"});
        card.answer(confirm ? 1 : 2)->setVariant(0, "still water");
        EXPECT_EQ(card.question->answers.back()->learningLang[0], "still water");
    }
}

// Two answers with the same text: the highlight picks the record by pointer, so only the second
// lights up, and null clears it.
TEST(QuestionEditorWidgetController, HighlightsTheVeryRecordNotAnEqualText) {
    Card card({answerOf({"tea"}), answerOf({"tea"})});
    card.controller->setHighlightedAnswer(card.question->answers[1]);
    EXPECT_FALSE(card.answer(0)->highlighted());
    EXPECT_TRUE(card.answer(1)->highlighted());
    card.controller->setHighlightedAnswer(nullptr);
    EXPECT_FALSE(card.answer(1)->highlighted());
}

// Ask texts are written into the question's ask pair and reported as typed fields 3 and 4 of the
// question; the buttons arrive as actions in press order.
TEST(QuestionEditorWidgetController, ForwardsItsButtonsAndEditsTheAskPair) {
    Card card({});
    card.controller->setAskLearning("Coffee?");
    card.controller->setAskKnown("¿Café?");
    card.controller->askAndListen();
    card.controller->deleteQuestion();
    EXPECT_EQ(card.question->ask->learningLang, "Coffee?");
    EXPECT_EQ(card.question->ask->knownLang, "¿Café?");
    EXPECT_EQ(card.actions, (std::vector<std::string>{"ask Coffee?", "delete question"}));
    // Fields: 3 Ask, 4 AskTranslation.
    EXPECT_EQ(card.edits, (std::vector<std::string>{"typed question field 3", "typed question field 4"}));
}

// The lesson check shows a finding once its text was typed into: each answer
// card says which of its texts changed, and which variant row went.
TEST(AnswerEditorWidgetController, TellsWhichTextWasTypedIntoAndWhichRowWent) {
    // Adding a variant reports "reshaped". Deleting row 1 reports the removed row together with
    // the answer's first variant. Typing "tea" over "tea" reports nothing, so setting a text to
    // its current value does not count as an edit.
    Card card({answerOf({"tea"}), answerOf({"coffee", "a coffee"})});
    card.answer(1)->setVariant(1, "a coffee please");
    card.answer(1)->setKnownLang("kawa");
    card.answer(1)->onAddAnswerVariant();
    card.answer(1)->onDeleteAnswerVariant(1);
    card.answer(0)->setVariant(0, "tea");
    // Fields: 5 Variant, 6 AnswerTranslation.
    EXPECT_EQ(card.edits, (std::vector<std::string>{"typed answer 1 field 5 variant 1", "typed answer 1 field 6",
                                                    "reshaped", "removed coffee 1"}));
}
