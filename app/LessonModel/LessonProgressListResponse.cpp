/*
 * Wraps the backend's list of progress records under the single "items" key: fromJson requires
 * that key and parses each entry as a LessonProgressStatus, and toJson writes the entries back
 * through recordsToJson.
 */
#include "LessonProgressListResponse.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<LessonProgressListResponse> LessonProgressListResponse::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto response = std::make_shared<LessonProgressListResponse>();
    response->items = fields.requiredList<LessonProgressStatus>("items");
    return response;
}

Json LessonProgressListResponse::toJson() const { return Json{{"items", recordsToJson(items)}}; }

} // namespace orvalo
