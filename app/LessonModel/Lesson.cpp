/*
 * Converts a Lesson to and from JSON and derives the key of its progress record. Questions decode
 * through Question::fromJson, so their errors carry paths beginning with "questions[i]".
 */
#include "Lesson.h"

#include "JsonFields.h"
#include "Support/digest_utils.h"

namespace orvalo {

std::shared_ptr<Lesson> Lesson::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto lesson = std::make_shared<Lesson>();
    lesson->id = fields.optionalString("id");
    lesson->version = fields.optionalInteger("version");
    lesson->title = fields.requiredString("title");
    lesson->description = fields.requiredString("description");
    lesson->learningLang = fields.requiredString("learningLang");
    lesson->knownLang = fields.requiredString("knownLang");
    lesson->questions = fields.requiredList<Question>("questions");
    return lesson;
}

Json Lesson::toJson() const {
    return Json{{"id", optionalToJson(id)},
                {"version", optionalToJson(version)},
                {"title", title},
                {"description", description},
                {"learningLang", learningLang},
                {"knownLang", knownLang},
                {"questions", recordsToJson(questions)}};
}

std::string Lesson::makeUniqueId() const {
    if (id)
        return *id;
    // Without an id, the key depends only on title and description, so editing either one changes
    // the key. substr keeps at most 32 characters.
    return digest_utils::md5Hex(title + description).substr(0, 32);
}

} // namespace orvalo
