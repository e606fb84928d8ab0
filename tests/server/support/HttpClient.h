#pragma once

#include "LessonModel/Json.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvalo::test {

struct HttpResult {
    long status = 0;
    std::string body;
    /// Lower-case names.
    std::map<std::string, std::string> headers;

    Json json() const;
};

/// Plain HTTP/1.1 over libcurl to 127.0.0.1, sending exactly the given headers.
class HttpClient {
public:
    explicit HttpClient(std::uint16_t port) : _port(port) {}

    /// Throws std::runtime_error when no answer arrives (refused, lost, or 30 s without one).
    HttpResult send(const std::string& method, const std::string& pathAndQuery,
                    const std::vector<std::pair<std::string, std::string>>& headers,
                    const std::string& body) const;
    std::string host() const { return "127.0.0.1:" + std::to_string(_port); }

private:
    std::uint16_t _port;
};

} // namespace orvalo::test
