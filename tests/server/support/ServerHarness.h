#pragma once

#include "HttpClient.h"
#include "OrvaloServer.h"
#include "TestBackend.h"
#include "TestClock.h"

#include <functional>
#include <memory>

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

/// A real OrvaloServer on 127.0.0.1, port 0, over a fresh TestBackend, and
/// the calls tests make to it over real HTTP.
class ServerHarness {
public:
    static constexpr const char* kPassword = "Corr3ct-horse";
    /// The server's HTTP threads unless a test asks for more.
    static constexpr std::size_t kServerThreads = 2;

    struct Config {
        bool autoConfirm = true;
        std::shared_ptr<Mailer> mailer;
        GenerationSettings generation{};
        /// Tests run jobs themselves with worker() unless they ask for threads.
        std::size_t generationWorkers = 0;
        SignInThrottle::Limits throttle{};
        std::vector<std::string> trustedProxies{};
        std::size_t maxConnections = 128;
        std::chrono::seconds requestTimeout{30};
        std::int64_t practiceEventsPerUser = ServerOptions{}.practiceEventsPerUser;
        std::size_t httpThreads = kServerThreads;
        /// On PostgreSQL: the role the server connects as, instead of the URL's.
        std::string postgresUser{};
        /// On PostgreSQL: a password= parameter for the URL (trust ignores it).
        std::string postgresPassword{};
    };

    explicit ServerHarness(TestBackend::Kind kind) : ServerHarness(kind, Config{}) {}
    ServerHarness(TestBackend::Kind kind, Config config);
    ~ServerHarness();

    OrvaloServer& server() { return *_server; }
    /// Another server on the same database and key, as a second instance
    /// behind a load balancer would be; started, on its own port.
    std::unique_ptr<OrvaloServer> anotherInstance();
    const TestBackend& backend() const { return _backend; }
    TestClock& clock() { return _clock; }
    /// A worker on the server's job queue, for tests that run jobs one by one.
    GenerationWorker& worker() { return *_worker; }
    /// Its timing, also that of the server's own workers.
    static GenerationWorker::Timing generationTiming();
    const HttpClient& http() const { return *_http; }

    /// POST / with the JSON 1.1 headers; `target` like "AWSCognitoIdentityProviderService.SignUp".
    HttpResult identity(const std::string& target, const Json& body) const;
    static std::string userPool(const std::string& operation) {
        return "AWSCognitoIdentityProviderService." + operation;
    }
    static std::string identityPool(const std::string& operation) { return "AWSCognitoIdentityService." + operation; }

    /// Signs up (auto-confirmed), signs in and fetches credentials; fails the test on any refusal.
    TestUser signedInUser(const std::string& email);
    /// Signs in and fetches credentials for an existing account.
    TestUser signIn(const std::string& email, const std::string& password);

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
    HttpResult signedCall(const TestUser& user, const Call& call) const;
    /// The request signedCall would send, before tampering.
    SignatureV4Request signedRequest(const TestUser& user, const Call& call) const;
    HttpResult send(const SignatureV4Request& request) const;

private:
    ServerOptions _options() const;

    Config _config;
    TestBackend _backend;
    TestClock _clock;
    std::unique_ptr<OrvaloServer> _server;
    std::unique_ptr<GenerationWorker> _worker;
    std::unique_ptr<HttpClient> _http;
};

} // namespace orvalo::test
