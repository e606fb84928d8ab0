#pragma once

#include "Lesson.h"

#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// Which text of a lesson a problem is about.
enum class LintField { Language, Title, Description, Ask, AskTranslation, Variant, AnswerTranslation };

/// One text a problem is about, so that an editor can tell it from the others:
/// `question` and `answer` index the lesson's questions and that question's
/// answers where the field needs them; `variant` is absent when every variant
/// of the answer is concerned.
struct LintPlace {
    LintField field;
    std::optional<std::size_t> question;
    std::optional<std::size_t> answer;
    std::optional<std::size_t> variant;
};

/// A problem a lesson author should fix; `lessonIndex` points into the checked list,
/// `questionIndex` into that lesson's questions when the problem is in one of them;
/// `places` are the texts that make it (a shadowed answer and the answer winning over it).
struct LintWarning {
    std::size_t lessonIndex;
    std::string message;
    std::optional<std::size_t> questionIndex;
    std::vector<LintPlace> places;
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
