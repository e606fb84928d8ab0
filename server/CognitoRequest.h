#pragma once

#include "LessonModel/Json.h"

#include <string>

namespace orvalo {

/// Reads the members of one identity request, refusing missing or mistyped
/// ones with InvalidParameterException as the real service does.
class CognitoRequest {
public:
    explicit CognitoRequest(const Json& body) : _body(body) {}

    /// A string member of at most `maxLength` bytes.
    std::string text(const char* name, std::size_t maxLength = 2048) const;
    /// An object member; an empty object when `name` is absent.
    const Json& object(const char* name) const;

private:
    const Json& _body;
};

} // namespace orvalo
