#pragma once

#include "LessonField.h"

#include <vector>

namespace orvalo {

/// Which texts of the edited lesson the author has typed into. Records are held
/// weakly and compared by owner, so a record made after another was freed never
/// inherits its edits even at the same address.
class EditedFields {
public:
    void add(LessonField field);
    /// The variant `row` of `answer` was deleted: the rows after it move up one.
    void removeVariant(const std::shared_ptr<const void>& answer, std::size_t row);
    /// True once `field` was typed into; a field without a variant stands for any variant of its answer.
    bool contains(const LessonField& field) const;
    void clear() { _fields.clear(); }

private:
    std::vector<LessonField> _fields;
};

} // namespace orvalo
