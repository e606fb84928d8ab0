/*
 * Converts the prepare request to and from JSON. Decoding needs filesToUpload as an array of
 * strings and throws TypeError naming the key or the bad element.
 */
#include "GenerateLessonPrepareRequest.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<GenerateLessonPrepareRequest>
GenerateLessonPrepareRequest::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto request = std::make_shared<GenerateLessonPrepareRequest>();
    request->filesToUpload = fields.requiredStringList("filesToUpload");
    return request;
}

Json GenerateLessonPrepareRequest::toJson() const {
    return Json{{"filesToUpload", filesToUpload}};
}

} // namespace orvalo
