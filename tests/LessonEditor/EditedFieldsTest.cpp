/*
 * Tests the set of edited texts that the lesson check consults. An entry is a record pointer, a
 * field and an optional variant row. A lookup with no row matches any row of the same record and
 * field; deleting a row drops its entry and moves the later rows up by one.
 */
#include "LessonEditor/EditedFields.h"

#include "LessonModel/Answer.h"

#include <gtest/gtest.h>

using namespace orvalo;

TEST(EditedFields, TellsTextsApartByRecordFieldAndVariant) {
    const auto answer = std::make_shared<Answer>();
    const auto other = std::make_shared<Answer>();
    EditedFields edited;
    edited.add({answer, LintField::Variant, 2});
    EXPECT_TRUE(edited.contains({answer, LintField::Variant, 2}));
    EXPECT_TRUE(edited.contains({answer, LintField::Variant, std::nullopt})) << "any variant of the answer";
    EXPECT_FALSE(edited.contains({answer, LintField::Variant, 1}));
    EXPECT_FALSE(edited.contains({answer, LintField::AnswerTranslation, std::nullopt}));
    EXPECT_FALSE(edited.contains({other, LintField::Variant, 2}));
    edited.clear();
    EXPECT_FALSE(edited.contains({answer, LintField::Variant, 2}));
}

TEST(EditedFields, ADeletedVariantRowMovesTheLaterRowsUp) {
    const auto answer = std::make_shared<Answer>();
    EditedFields edited;
    // Rows 0, 1 and 3 become rows 0 and 2 once row 1 is deleted.
    for (const std::size_t row : {0u, 1u, 3u})
        edited.add({answer, LintField::Variant, row});
    edited.removeVariant(answer, 1);
    EXPECT_TRUE(edited.contains({answer, LintField::Variant, 0}));
    EXPECT_FALSE(edited.contains({answer, LintField::Variant, 1}));
    EXPECT_TRUE(edited.contains({answer, LintField::Variant, 2}));
    EXPECT_FALSE(edited.contains({answer, LintField::Variant, 3}));
}
