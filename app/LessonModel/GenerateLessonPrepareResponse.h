#pragma once

#include "Json.h"

#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// Reply to the prepare request: the job id and one upload address per file, in order.
class GenerateLessonPrepareResponse {
public:
    std::string generateId;
    std::vector<std::string> uploadUrls;

    static std::shared_ptr<GenerateLessonPrepareResponse> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
