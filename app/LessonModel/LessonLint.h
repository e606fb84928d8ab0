#pragma once

#include "Lesson.h"

#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// A problem a lesson author should fix; `lessonIndex` points into the checked list,
/// `questionIndex` into that lesson's questions when the problem is in one of them.
struct LintWarning {
    std::size_t lessonIndex;
    std::string message;
    std::optional<std::size_t> questionIndex;
};

/// Finds what makes a lesson hard or impossible to use by voice: empty texts,
/// repeated questions, answers an earlier answer always wins over, titles that
/// contain the title of another lesson of the same pair, unknown languages.
class LessonLint {
public:
    static std::vector<LintWarning> check(const std::vector<LessonPtr>& lessons);

private:
    static void _checkLesson(const Lesson& lesson, std::size_t lessonIndex,
                             std::vector<LintWarning>& warnings);
    static void _checkQuestion(const Question& question, const std::string& context, std::size_t lessonIndex,
                               std::size_t questionIndex, std::vector<LintWarning>& warnings);
    static void _checkTitles(const std::vector<LessonPtr>& lessons,
                             std::vector<LintWarning>& warnings);
};

} // namespace orvalo
