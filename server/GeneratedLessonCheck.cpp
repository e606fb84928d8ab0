/*
 * Turns a model reply into a lesson, or refuses it with a reason naming the failing question or
 * answer. lessonFrom decodes the outermost braces of the reply, checks languages, counts and texts
 * against the request, and then clears id and version. Each refusal is thrown as a
 * GenerationFailure of kind UnusableReply.
 */
#include "GeneratedLessonCheck.h"

#include "GenerationFailure.h"
#include "LessonModel/JsonText.h"
#include "LessonModel/LessonOperations.h"

#include <algorithm>
#include <cctype>

namespace orvalo {
namespace {

[[noreturn]] void unusable(const std::string& reason) {
    throw GenerationFailure(GenerationFailure::Kind::UnusableReply, reason);
}

bool isBlank(const std::string& text) {
    // Casting to unsigned char keeps isspace defined for UTF-8 bytes above 127. An empty string
    // also counts as blank.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

void requireText(const std::string& text, const std::string& where) {
    if (isBlank(text))
        unusable(where + " is empty");
}

// A wording with nothing left once punctuation is ignored can never be recognised.
void requireWording(const std::string& wording, const std::string& where) {
    if (!LessonOperations::isMatchable(wording))
        unusable(where + " is empty once punctuation is ignored");
}

} // namespace

LessonPtr GeneratedLessonCheck::lessonFrom(std::string_view reply, const GenerateLessonRequest& request) {
    LessonPtr lesson = _decode(reply);
    _checkAgainst(*lesson, request);
    // These are cleared only after the checks, so no id or version the model wrote is kept.
    lesson->id.reset();
    lesson->version.reset();
    return lesson;
}

LessonPtr GeneratedLessonCheck::_decode(std::string_view reply) {
    // The text from the first '{' to the last '}' is taken, which drops any prose or code fence
    // around it: "Here: {...} ```" gives "{...}".
    const std::size_t open = reply.find('{');
    const std::size_t close = reply.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        unusable("the reply holds no JSON object");
    try {
        return Lesson::fromJson(parseJsonObjectText(reply.substr(open, close - open + 1)));
    } catch (const std::exception& failure) {
        unusable("the reply is not a lesson (" + std::string(failure.what()) + ")");
    }
}

void GeneratedLessonCheck::_checkAgainst(const Lesson& lesson, const GenerateLessonRequest& request) {
    if (lesson.learningLang != request.learningLang || lesson.knownLang != request.knownLang)
        unusable("the lesson is for " + lesson.learningLang + "-" + lesson.knownLang + " instead of " +
                 request.learningLang + "-" + request.knownLang);
    requireText(lesson.title, "the title");
    // The size is cast to std::int64_t so that it is compared signed with the requested count.
    if (static_cast<std::int64_t>(lesson.questions.size()) != request.numQuestions)
        unusable("the lesson has " + std::to_string(lesson.questions.size()) + " questions instead of " +
                 std::to_string(request.numQuestions));
    for (std::size_t q = 0; q < lesson.questions.size(); ++q) {
        const Question& question = *lesson.questions[q];
        // Positions in the messages count from 1, as in "answer 2 of question 3".
        const std::string where = "question " + std::to_string(q + 1);
        requireText(question.ask->learningLang, where);
        requireText(question.ask->knownLang, "the translation of " + where);
        if (static_cast<std::int64_t>(question.answers.size()) != request.numAnswers)
            unusable(where + " has " + std::to_string(question.answers.size()) + " answers instead of " +
                     std::to_string(request.numAnswers));
        for (std::size_t a = 0; a < question.answers.size(); ++a) {
            const Answer& answer = *question.answers[a];
            const std::string answerWhere = "answer " + std::to_string(a + 1) + " of " + where;
            // An answer needs at least one wording, and every wording must be matchable. Its
            // translation only needs text that is not blank.
            if (answer.learningLang.empty())
                unusable(answerWhere + " has no wording");
            for (const std::string& wording : answer.learningLang)
                requireWording(wording, "a wording of " + answerWhere);
            requireText(answer.knownLang, "the translation of " + answerWhere);
        }
    }
}

} // namespace orvalo
