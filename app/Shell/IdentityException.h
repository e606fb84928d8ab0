#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// An error answer of the identity service, e.g. type "NotAuthorizedException".
class IdentityException : public Exception {
public:
    IdentityException(std::string type, const std::string& message)
        : Exception(message), _type(std::move(type)) {}
    const std::string& type() const { return _type; }

private:
    std::string _type;
};

} // namespace orvalo
