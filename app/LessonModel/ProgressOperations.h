#pragma once

#include "LessonProgressStatus.h"

namespace orvalo {

class ProgressOperations {
public:
    /// Each answer entry is worth 2: 2 when said without help, 1 when said only
    /// with help. Returns the rounded percentage (halves away from zero); 0 for
    /// no record and for a record without answer entries.
    static int calculateLessonProgressPercent(const LessonProgressStatus* status);
};

} // namespace orvalo
