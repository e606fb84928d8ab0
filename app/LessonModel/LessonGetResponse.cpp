/*
 * Converts the lesson list reply to and from JSON. A bad lesson throws TypeError with its index in
 * the path, such as "items[3].title: missing, expected a string".
 */
#include "LessonGetResponse.h"

#include "JsonFields.h"

namespace orvalo {

std::shared_ptr<LessonGetResponse> LessonGetResponse::fromJson(const Json& json) {
    const JsonFields fields(json);
    auto response = std::make_shared<LessonGetResponse>();
    response->items = fields.requiredList<Lesson>("items");
    response->canCreateItems = fields.requiredBool("canCreateItems");
    return response;
}

Json LessonGetResponse::toJson() const {
    return Json{{"items", recordsToJson(items)}, {"canCreateItems", canCreateItems}};
}

} // namespace orvalo
