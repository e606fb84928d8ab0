#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"
#include "IdentityPoolService.h"
#include "UserPoolService.h"

namespace orvalo {

/// `POST /` in the JSON 1.1 protocol of the identity services: picks the
/// operation from X-Amz-Target, and answers refusals with status 400 and
/// `{"__type", "message"}`.
class IdentityEndpoint {
public:
    static constexpr const char* kContentType = "application/x-amz-json-1.1";

    IdentityEndpoint(UserPoolService& userPool, IdentityPoolService& identityPool)
        : _userPool(userPool), _identityPool(identityPool) {}

    ApiResponse handle(const ApiRequest& request);

private:
    UserPoolService& _userPool;
    IdentityPoolService& _identityPool;
};

} // namespace orvalo
