#pragma once

#include "LessonModel/Json.h"

#include <string>
#include <utility>
#include <vector>

namespace orvalo {

/// One HTTP response a handler gives.
struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    /// Invalid UTF-8 (say, quoted from a bad request) is replaced, never thrown.
    static ApiResponse json(int status, const Json& body) {
        return {status, "application/json", body.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
    }
    /// `{"message": text}`, the form the API gives every refusal in.
    static ApiResponse message(int status, const std::string& text) {
        return json(status, Json{{"message", text}});
    }
};

} // namespace orvalo
