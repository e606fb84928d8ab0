/*
 * Tracks typed fields as a record, a field kind and an optional variant row. add drops entries of
 * freed records and skips duplicates, and removeVariant shifts later rows up so each entry keeps
 * naming the same text.
 */
#include "EditedFields.h"

#include <algorithm>

namespace orvalo {
namespace {

// Neither owner ordering before the other means one owner; this still holds after the record
// expired, and a new record at a freed address is a different owner.
bool sameRecord(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool sameText(const LessonField& a, const LessonField& b) {
    return a.field == b.field && sameRecord(a.record, b.record);
}

} // namespace

void EditedFields::add(LessonField field) {
    std::erase_if(_fields, [](const LessonField& f) { return f.record.expired(); });
    const bool known = std::any_of(_fields.begin(), _fields.end(), [&](const LessonField& f) {
        return sameText(f, field) && f.variant == field.variant;
    });
    if (!known)
        _fields.push_back(std::move(field));
}

void EditedFields::removeVariant(const std::shared_ptr<const void>& answer, std::size_t row) {
    const LessonField removed{answer, LintField::Variant, row};
    // Example: with typed rows 0, 2 and 3, removing row 1 leaves rows 0, 1 and 2; the answer's
    // translation entry is another field and stays as it is.
    std::erase_if(_fields, [&](const LessonField& f) { return sameText(f, removed) && f.variant == row; });
    for (LessonField& f : _fields)
        if (sameText(f, removed) && f.variant && *f.variant > row)
            --*f.variant;
}

bool EditedFields::contains(const LessonField& field) const {
    return std::any_of(_fields.begin(), _fields.end(), [&](const LessonField& f) {
        // With no variant asked, an entry for any row of that record and field matches.
        return sameText(f, field) && (!field.variant || f.variant == field.variant);
    });
}

} // namespace orvalo
