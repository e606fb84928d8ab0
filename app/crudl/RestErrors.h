#pragma once

#include "Support/Exception.h"

namespace orvalo {

// The REST client's own failure kinds. Callers log them as
// "<METHOD> call failed: <text>" and pass them on unchanged.

class RestException : public Exception {
public:
    using Exception::Exception;
};

/// The backend could not be reached (refused, host unknown, network down).
class RestNoConnectionException : public RestException {
public:
    using RestException::RestException;
};

/// The backend answered with a status outside 200–299.
class RestHttpStatusException : public RestException {
public:
    RestHttpStatusException(int statusCode, std::string body);
    int statusCode() const { return _statusCode; }
    const std::string& body() const { return _body; }

private:
    int _statusCode;
    std::string _body;
};

/// The request could not be made or completed: timeout, TLS failure, no credentials.
class RestOperationException : public RestException {
public:
    using RestException::RestException;
};

/// Any other failure of the client.
class RestUnknownException : public RestException {
public:
    using RestException::RestException;
};

} // namespace orvalo
