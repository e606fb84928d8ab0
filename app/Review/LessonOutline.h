#pragma once

#include <string>
#include <vector>

namespace orvalo {

/// What the progress statistics need of a lesson: the key of its progress
/// record, its title and its questions' keys (their ask texts in the learning
/// language, as the progress record keys them).
struct LessonOutline {
    std::string lessonId;
    std::string title;
    std::vector<std::string> questionKeys;
};

} // namespace orvalo
