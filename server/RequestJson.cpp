#include "RequestJson.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"

#include <optional>

namespace orvalo {
namespace {

// The JSON pointer of the first key or string holding U+0000.
std::optional<std::string> nulPlace(const Json& value, const std::string& pointer) {
    if (value.is_string())
        return holdsNul(value.get_ref<const std::string&>()) ? std::optional(pointer)
                                                             : std::nullopt;
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto found = nulPlace(value[i], pointer + "/" + std::to_string(i)))
                return found;
        }
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (holdsNul(key))
                return pointer + " (a key)";
            if (auto found = nulPlace(member, pointer + "/" + key))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

bool holdsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

Json parseRequestJson(std::string_view body) {
    Json value = parseJsonObjectText(body);
    if (const auto place = nulPlace(value, ""))
        throw Exception("the text at '" + *place + "' holds the character U+0000");
    return value;
}

} // namespace orvalo
