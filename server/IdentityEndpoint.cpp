/*
 * Dispatches identity-service JSON requests by their X-Amz-Target prefix to the user pool or
 * identity pool service. It parses the body, answers results with 200, and turns CognitoError
 * refusals into 400 with __type, message and an x-amzn-ErrorType header.
 */
#include "IdentityEndpoint.h"

#include "CognitoError.h"
#include "RequestJson.h"
#include "ServerLog.h"

namespace orvalo {
namespace {

constexpr std::string_view kUserPoolPrefix = "AWSCognitoIdentityProviderService.";
constexpr std::string_view kIdentityPoolPrefix = "AWSCognitoIdentityService.";

ApiResponse reply(int status, const Json& body) {
    ApiResponse response = ApiResponse::json(status, body);
    response.contentType = IdentityEndpoint::kContentType;
    // Refusal bodies repeat their type in x-amzn-ErrorType; bodies without __type get no such
    // header.
    if (body.contains("__type"))
        response.headers.emplace_back("x-amzn-ErrorType", body["__type"].get<std::string>());
    return response;
}

ApiResponse refusal(const std::string& type, const std::string& message) {
    return reply(400, Json{{"__type", type}, {"message", message}});
}

} // namespace

ApiResponse IdentityEndpoint::handle(const ApiRequest& request) {
    const std::string target = request.http.headerValue("x-amz-target");
    // rfind at position 0 tests for a prefix; a target matching neither prefix keeps its whole
    // text as the operation and is refused below.
    const bool userPool = target.rfind(kUserPoolPrefix, 0) == 0;
    const bool identityPool = target.rfind(kIdentityPoolPrefix, 0) == 0;
    const std::string operation =
        target.substr(userPool ? kUserPoolPrefix.size() : identityPool ? kIdentityPoolPrefix.size() : 0);
    // An operation is accepted only by the service whose prefix matched, so a user-pool operation
    // name sent under the identity-pool prefix is refused.
    if ((!userPool || !_userPool.handles(operation)) && (!identityPool || !_identityPool.handles(operation)))
        return refusal("UnknownOperationException", "Unknown operation");
    Json body;
    try {
        body = parseRequestJson(request.http.body);
    } catch (const std::exception& failure) {
        return refusal("SerializationException", describeFailure(failure));
    }
    try {
        const Json result = userPool ? _userPool.run(operation, body, request.remoteAddress)
                                     : _identityPool.run(operation, body);
        return reply(200, result);
    } catch (const CognitoError& refused) {
        server_log::info("event=identity_refused operation=" + operation +
                         " type=" + refused.type());
        return refusal(refused.type(), refused.message());
    }
}

} // namespace orvalo
