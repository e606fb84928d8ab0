/*
 * Converts the prepare reply to and from JSON. Decoding needs both generateId and uploadUrls, and
 * a missing or mistyped one makes JsonFields throw TypeError naming that key.
 */
#include "GenerateLessonPrepareResponse.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<GenerateLessonPrepareResponse>
GenerateLessonPrepareResponse::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto response = std::make_shared<GenerateLessonPrepareResponse>();
    response->generateId = fields.requiredString("generateId");
    response->uploadUrls = fields.requiredStringList("uploadUrls");
    return response;
}

Json GenerateLessonPrepareResponse::toJson() const {
    return Json{{"generateId", generateId}, {"uploadUrls", uploadUrls}};
}

} // namespace orvalo
