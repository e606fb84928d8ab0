/*
 * Builds the HTTP status failure, whose message carries both the status and the response body,
 * e.g. "HTTP status 404: <body>".
 */
#include "RestErrors.h"

namespace orvalo {

RestHttpStatusException::RestHttpStatusException(int statusCode, std::string body)
    : RestException("HTTP status " + std::to_string(statusCode) + ": " + body),
      _statusCode(statusCode), _body(std::move(body)) {}

} // namespace orvalo
