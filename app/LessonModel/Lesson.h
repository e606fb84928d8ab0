#pragma once

#include "Question.h"

#include <cstdint>
#include <optional>

namespace orvalo {

/// A lesson: title, description, language pair and ordered questions.
/// `id` and `version` are absent until the backend has stored it.
class Lesson {
public:
    std::optional<std::string> id;
    std::optional<std::int64_t> version;
    std::string title;
    std::string description;
    std::string learningLang;
    std::string knownLang;
    std::vector<std::shared_ptr<Question>> questions;

    static std::shared_ptr<Lesson> fromJson(const Json& json);
    static Json toJsonStatic(const Lesson& lesson) { return lesson.toJson(); }
    Json toJson() const;

    /// The key of the lesson's progress record: `id` when present (even if
    /// empty), otherwise the lower-case hex MD5 of title + description.
    std::string makeUniqueId() const;
};

using LessonPtr = std::shared_ptr<Lesson>;

} // namespace orvalo
