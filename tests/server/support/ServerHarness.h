#pragma once

#include "OrvaloServer.h"
#include "ServerClient.h"
#include "TestBackend.h"
#include "TestClock.h"

#include <memory>

namespace orvalo::test {

/// A real OrvaloServer on 127.0.0.1, port 0, over a fresh TestBackend, and
/// the calls tests make to it over real HTTP (a ServerClient on the test's clock).
class ServerHarness {
public:
    static constexpr const char* kPassword = ServerClient::kPassword;
    using Tamper = ServerClient::Tamper;
    using Call = ServerClient::Call;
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
        std::chrono::seconds firstByteTimeout{5};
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
    const ServerClient& client() const { return *_client; }
    const HttpClient& http() const { return _client->http(); }

    HttpResult identity(const std::string& target, const Json& body) const { return _client->identity(target, body); }
    static std::string userPool(const std::string& operation) { return ServerClient::userPool(operation); }
    static std::string identityPool(const std::string& operation) { return ServerClient::identityPool(operation); }
    TestUser signedInUser(const std::string& email) const { return _client->signedInUser(email); }
    TestUser signIn(const std::string& email, const std::string& password) const {
        return _client->signIn(email, password);
    }
    HttpResult signedCall(const TestUser& user, const Call& call) const { return _client->signedCall(user, call); }
    SignatureV4Request signedRequest(const TestUser& user, const Call& call) const {
        return _client->signedRequest(user, call);
    }
    HttpResult send(const SignatureV4Request& request) const { return _client->send(request); }

private:
    ServerOptions _options() const;

    Config _config;
    TestBackend _backend;
    TestClock _clock;
    std::unique_ptr<OrvaloServer> _server;
    std::unique_ptr<GenerationWorker> _worker;
    std::unique_ptr<ServerClient> _client;
};

} // namespace orvalo::test
