#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// A refusal of the identity service, answered with status 400 and the
/// error's type name (`__type`) as the real service names it.
class CognitoError : public Exception {
public:
    CognitoError(std::string type, const std::string& message)
        : Exception(message), _type(std::move(type)) {}

    const std::string& type() const { return _type; }

private:
    std::string _type;
};

} // namespace orvalo
