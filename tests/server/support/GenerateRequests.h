#pragma once

#include "LessonModel/Json.h"

#include <string>

namespace orvalo::test {

/// The body of a start request for a Spanish lesson for English speakers.
inline Json generateRequest(const std::string& generateId, const std::string& topic = "Buying fruit at a market",
                            int questions = 3, int answers = 2) {
    return Json{{"generateId", generateId}, {"learningLang", "es"}, {"knownLang", "en"},
                {"grammar", "polite requests"}, {"vocabulary", "fruit, prices"}, {"idioms", ""},
                {"topic", topic}, {"numQuestions", questions}, {"numAnswers", answers}};
}

} // namespace orvalo::test
