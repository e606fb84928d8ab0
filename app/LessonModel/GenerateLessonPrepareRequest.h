#pragma once

#include "Json.h"

#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// Body of the prepare request: the file names of the pictures to upload.
class GenerateLessonPrepareRequest {
public:
    std::vector<std::string> filesToUpload;

    static std::shared_ptr<GenerateLessonPrepareRequest> fromJson(const Json& json);
    Json toJson() const;
};

} // namespace orvalo
