#pragma once

#include "HttpClient.h"
#include "ServerClock.h"
#include "Signing/SignatureV4.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvalo::test {

/// A signed-in account with its tokens and temporary credentials.
struct TestUser {
    std::string email;
    std::string password;
    std::string idToken;
    std::string accessToken;
    std::string refreshToken;
    std::string identityId;
    SignatureV4Credentials credentials;
};

/// The calls the app makes to one orvalo-server on 127.0.0.1 over real HTTP:
/// the identity operations, and API calls signed at the time `clock` tells.
/// The server may run in the test's process or in one of its own.
class ServerClient {
public:
    static constexpr const char* kPassword = "Corr3ct-horse";

    ServerClient(std::uint16_t port, const ServerClock& clock) : _http(port), _clock(clock) {}

    const HttpClient& http() const { return _http; }

    /// POST / with the JSON 1.1 headers; `target` like "AWSCognitoIdentityProviderService.SignUp".
    HttpResult identity(const std::string& target, const Json& body) const;
    static std::string userPool(const std::string& operation) {
        return "AWSCognitoIdentityProviderService." + operation;
    }
    static std::string identityPool(const std::string& operation) { return "AWSCognitoIdentityService." + operation; }

    /// Signs up (auto-confirmed), signs in and fetches credentials; fails the test on any refusal.
    TestUser signedInUser(const std::string& email) const;
    /// Signs in and fetches credentials for an existing account.
    TestUser signIn(const std::string& email, const std::string& password) const;

    /// Changes a signed request after signing, to play an attacker.
    using Tamper = std::function<void(SignatureV4Request&)>;
    struct Call {
        Call(std::string method, std::string path, std::string body = "", std::string query = "",
             std::chrono::seconds dateOffset = {}, Tamper tamper = {})
            : method(std::move(method)), path(std::move(path)), body(std::move(body)), query(std::move(query)),
              dateOffset(dateOffset), tamper(std::move(tamper)) {}

        std::string method;
        std::string path; ///< under /ov-main
        std::string body;
        std::string query;
        std::chrono::seconds dateOffset{0};
        Tamper tamper;
    };
    /// Throws std::runtime_error when no answer came (see HttpClient).
    HttpResult signedCall(const TestUser& user, const Call& call) const;
    /// The request signedCall would send, before tampering.
    SignatureV4Request signedRequest(const TestUser& user, const Call& call) const;
    HttpResult send(const SignatureV4Request& request) const;

private:
    HttpClient _http;
    const ServerClock& _clock;
};

} // namespace orvalo::test
