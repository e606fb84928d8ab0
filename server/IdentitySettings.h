#pragma once

#include <string>

namespace orvalo {

/// The deployment names of the identity service, as clients are configured with them.
struct IdentitySettings {
    std::string region = "eu-west-1";
    std::string userPoolId = "eu-west-1_orvalo";
    std::string clientId = "orvalodesktop";
    std::string identityPoolId = "eu-west-1:00000000-0000-0000-0000-000000000000";
    bool autoConfirm = false;

    /// The `iss` claim of id and access tokens.
    std::string issuer() const { return "https://" + loginKey(); }
    /// The key under which the identity pool takes the user pool's id tokens.
    std::string loginKey() const { return "cognito-idp." + region + ".amazonaws.com/" + userPoolId; }
};

} // namespace orvalo
