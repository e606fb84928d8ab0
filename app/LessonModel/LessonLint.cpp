/*
 * Checks a set of lessons for authoring problems and returns readable warnings. Each warning is
 * tagged with its lesson index and the places to highlight. check runs the per-lesson checks,
 * which descend into questions and answers, and then the cross-lesson title check. Finally it
 * stable-sorts by lesson index. The empty-text, duplicate and shadowing checks reuse
 * LessonOperations' normalisation and matching rather than comparing raw strings.
 */
#include "LessonLint.h"

#include "Languages/Languages.h"
#include "LessonOperations.h"

#include <algorithm>
#include <map>

namespace orvalo {
namespace {

// Only spaces and tabs count as blank. An empty string is blank, while text holding a newline is
// not.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}


std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Index 0 with variants {"hola"} gives answer 1 "hola". With no variants it gives just answer 1.
std::string answerContext(const Answer& answer, std::size_t index) {
    return "answer " + std::to_string(index + 1) +
           (answer.learningLang.empty() ? "" : " " + inQuotes(answer.learningLang.front()));
}

} // namespace

std::vector<LintWarning> LessonLint::check(const std::vector<LessonPtr>& lessons) {
    std::vector<LintWarning> warnings;
    for (std::size_t i = 0; i < lessons.size(); ++i)
        _checkLesson(*lessons[i], i, warnings);
    _checkTitles(lessons, warnings);
    // Title warnings are appended after all the per-lesson ones. The stable sort moves them beside
    // their lesson while keeping the order in which each lesson's warnings were found.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const auto& a, const auto& b) { return a.lessonIndex < b.lessonIndex; });
    return warnings;
}

void LessonLint::_checkLesson(const Lesson& lesson, std::size_t lessonIndex,
                              std::vector<LintWarning>& warnings) {
    // Lesson-level warnings carry no question index and a single place with only the field set.
    const auto warn = [&](std::string message, LintField field) {
        warnings.push_back({lessonIndex, std::move(message), std::nullopt, {{field, {}, {}, {}}}});
    };
    for (const auto& [name, code] : {std::pair{"learning", &lesson.learningLang},
                                     std::pair{"known", &lesson.knownLang}}) {
        if (!Languages::contains(*code))
            warn(std::string(name) + " language " + inQuotes(*code) + " is not a supported language",
                 LintField::Language);
    }
    // The title is tested with isMatchable rather than isBlank, so it is also reported when only
    // punctuation remains once normalised.
    if (!LessonOperations::isMatchable(lesson.title))
        warn("empty title", LintField::Title);
    if (isBlank(lesson.description))
        warn("empty description", LintField::Description);

    // Maps each normalised ask text to the first question holding it. emplace keeps the earliest
    // entry, so when questions 1, 2 and 3 share a text, both 2 and 3 are reported against question
    // 1.
    std::map<std::string, std::size_t> firstQuestionByAsk;
    for (std::size_t q = 0; q < lesson.questions.size(); ++q) {
        const Question& question = *lesson.questions[q];
        const std::string context = "question " + std::to_string(q + 1) + " " +
                                    inQuotes(question.ask->learningLang);
        const auto [first, inserted] = firstQuestionByAsk.emplace(
            LessonOperations::normalizeText(question.ask->learningLang), q);
        if (!inserted)
            warnings.push_back({lessonIndex,
                                context + ": same ask text as question " + std::to_string(first->second + 1),
                                q,
                                {{LintField::Ask, q, {}, {}}, {LintField::Ask, first->second, {}, {}}}});
        // The duplicate check runs before the per-question checks, so its warning comes ahead of
        // that question's other warnings.
        _checkQuestion(question, context, lessonIndex, q, warnings);
    }
}

void LessonLint::_checkQuestion(const Question& question, const std::string& context, std::size_t lessonIndex,
                                std::size_t questionIndex, std::vector<LintWarning>& warnings) {
    // Every message is prefixed with the question context, such as question 2 "...", and carries
    // the question index.
    const auto warn = [&](std::string message, std::vector<LintPlace> places) {
        warnings.push_back({lessonIndex, context + ": " + std::move(message), questionIndex, std::move(places)});
    };
    const auto inAnswer = [&](LintField field, std::size_t answer, std::optional<std::size_t> variant = {}) {
        return LintPlace{field, questionIndex, answer, variant};
    };
    if (isBlank(question.ask->learningLang))
        warn("empty ask text", {{LintField::Ask, questionIndex, {}, {}}});
    if (isBlank(question.ask->knownLang))
        warn("empty translation", {{LintField::AskTranslation, questionIndex, {}, {}}});
    for (std::size_t a = 0; a < question.answers.size(); ++a) {
        const Answer& answer = *question.answers[a];
        const std::string answerName = answerContext(answer, a);
        // An answer with no variants is still checked for its translation; the shadow test below
        // skips it.
        if (answer.learningLang.empty())
            warn(answerName + ": no variant", {inAnswer(LintField::Variant, a)});
        if (isBlank(answer.knownLang))
            warn(answerName + ": empty translation", {inAnswer(LintField::AnswerTranslation, a)});
        for (std::size_t v = 0; v < answer.learningLang.size(); ++v) {
            if (!LessonOperations::isMatchable(answer.learningLang[v]))
                warn(answerName + ": variant " + std::to_string(v + 1) +
                         " is empty once punctuation is ignored, so it never matches",
                     {inAnswer(LintField::Variant, a, v)});
        }
        // Saying any variant of this answer also says a variant of an earlier
        // answer, and the earlier answer wins.
        const std::vector<AnswerPtr> earlier(question.answers.begin(), question.answers.begin() + a);
        // Each variant is matched only against earlier answers, so order matters, and the first
        // answer is never tested. An answer is shadowed when every one of its variants selects
        // some earlier answer, not necessarily the same one.
        const bool shadowed =
            !earlier.empty() && !answer.learningLang.empty() &&
            std::all_of(answer.learningLang.begin(), answer.learningLang.end(),
                        [&](const std::string& variant) {
                            return LessonOperations::selectAnswerFromList(earlier, variant) != nullptr;
                        });
        if (shadowed) {
            // The reported winner is the answer picked for the first variant only; other variants
            // may select different earlier answers.
            const auto winner = LessonOperations::selectAnswerFromList(earlier, answer.learningLang.front());
            // find always lands inside earlier, because the shadow test proved the first variant
            // selects a non-null answer from that list.
            const auto winnerIndex = static_cast<std::size_t>(
                std::find(earlier.begin(), earlier.end(), winner) - earlier.begin());
            warn(answerName + ": can never be recognised, an earlier answer matches every variant (" +
                     answerContext(*winner, winnerIndex) + ")",
                 {inAnswer(LintField::Variant, a), inAnswer(LintField::Variant, winnerIndex)});
        }
    }
}

// Tests every ordered pair of distinct lessons that share both languages, each direction
// separately, so one pair can give two warnings. The cost grows with the square of the number of
// lessons.
void LessonLint::_checkTitles(const std::vector<LessonPtr>& lessons,
                              std::vector<LintWarning>& warnings) {
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const std::string title = LessonOperations::normalizeText(lessons[i]->title);
        for (std::size_t j = 0; j < lessons.size(); ++j) {
            const Lesson& other = *lessons[j];
            if (i == j || other.learningLang != lessons[i]->learningLang ||
                other.knownLang != lessons[i]->knownLang)
                continue;
            const std::string otherTitle = LessonOperations::normalizeText(other.title);
            if (LessonOperations::occursAsWords(title, otherTitle))
                warnings.push_back({i,
                                    "title " + inQuotes(lessons[i]->title) + " contains the title " +
                                        inQuotes(other.title) + " of another lesson of the same " +
                                        "pair, so saying it may pick that lesson",
                                    std::nullopt,
                                    {{LintField::Title, {}, {}, {}}}});
        }
    }
}

} // namespace orvalo
