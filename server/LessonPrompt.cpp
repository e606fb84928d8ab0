/*
 * Builds the three texts sent to the chat model. The system text is fixed and gives the lesson
 * JSON shape and the voice-matching rules. The user text is built from the GenerateLessonRequest,
 * and the correction sentence carries a rejection reason into a retry.
 */
#include "LessonPrompt.h"

#include "Languages/Languages.h"

namespace orvalo {
namespace {

// A known language is shown as its display name followed by the code in parentheses; an unknown
// code is shown bare.
std::string languageName(const std::string& code) {
    const LangProps* language = Languages::find(code);
    return language ? std::string(language->displayName) + " (" + code + ")" : code;
}

// Adds one "Label: value" line, and nothing for an empty field, so optional request fields leave
// no blank entries.
void addIfGiven(std::string& text, const char* label, const std::string& value) {
    if (!value.empty())
        text += std::string(label) + ": " + value + "\n";
}

} // namespace

// The rules mirror how answers are matched by voice. Answers are tried in order and accepted on a
// whole-word match, so a wording that contains an earlier answer's wording could never be reached.
std::string LessonPrompt::systemText() {
    return R"(You write lessons for a language-learning app in which the learner speaks.
The app says each question aloud in the language being learned, listens, and accepts the learner's reply
when one of the answer wordings occurs as whole words in what speech recognition heard.

Reply with one JSON object and nothing else, in exactly this form:
{"title": "...", "description": "...", "learningLang": "xx", "knownLang": "yy",
 "questions": [{"ask": {"learningLang": "question in the learning language", "knownLang": "its translation"},
                "answers": [{"learningLang": ["main wording", "other wording"], "knownLang": "translation"}]}]}

Rules:
- "title" is in the learning language, "description" (one sentence) in the known language.
- Each question is something a person says in a real conversation on the topic; questions follow one another naturally.
- Each answer is a short, natural reply a learner can say; its "learningLang" holds one to three wordings,
  the main one first. Wordings are plain sentences without notes, brackets or alternatives separated by slashes.
- Answers are tried in order and the first whose wording is heard wins, so a wording must not contain
  the wording of an earlier answer of the same question as whole words.
- No two answers of a question may share a wording.
- Every text is non-empty.)";
}

std::string LessonPrompt::userText(const GenerateLessonRequest& request, bool withPicture) {
    std::string text = "Write a lesson for a learner of " + languageName(request.learningLang) +
                       " who speaks " + languageName(request.knownLang) + ".\n";
    // The exact codes are stated next to the names above, as the values for the reply's
    // learningLang and knownLang fields.
    text += "learningLang is \"" + request.learningLang + "\" and knownLang is \"" + request.knownLang + "\".\n";
    text += "It has exactly " + std::to_string(request.numQuestions) + " questions, each with exactly " +
            std::to_string(request.numAnswers) + " answers.\n";
    addIfGiven(text, "Topic", request.topic);
    addIfGiven(text, "Vocabulary to use", request.vocabulary);
    addIfGiven(text, "Grammar to practise", request.grammar);
    addIfGiven(text, "Idioms to use", request.idioms);
    // Added only when a picture comes with the request; the caller passes the picture itself to
    // the client separately.
    if (withPicture)
        text += "Take the lesson's situation, vocabulary and grammar from the attached picture.\n";
    return text;
}

std::string LessonPrompt::correction(const std::string& reason) {
    return "Your previous reply could not be used: " + reason +
           ". Reply again with only the corrected JSON object.";
}

} // namespace orvalo
