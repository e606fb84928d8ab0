#pragma once

#include "Json.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvalo {

/// What an author asks the backend to generate (body of the start request).
class GenerateLessonRequest {
public:
    std::string generateId;
    std::string learningLang;
    std::string knownLang;
    std::string grammar;
    std::string vocabulary;
    std::string idioms;
    std::string topic;
    std::int64_t numQuestions = 5;
    std::int64_t numAnswers = 3;

    static std::shared_ptr<GenerateLessonRequest> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
