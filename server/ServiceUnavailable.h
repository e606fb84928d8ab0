#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// Something the server needs (its database) cannot be reached right now;
/// requests that meet it are answered with 503, to be repeated later.
class ServiceUnavailable : public Exception {
public:
    using Exception::Exception;
};

} // namespace orvalo
