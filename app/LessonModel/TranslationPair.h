#pragma once

#include "Json.h"

#include <memory>
#include <string>

namespace orvalo {

/// One sentence in the learning language and its translation.
class TranslationPair {
public:
    std::string learningLang;
    std::string knownLang;

    static std::shared_ptr<TranslationPair> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
