// Requests per second and p99 latency of orvalo-server on loopback: /healthz,
// signed GET /lesson with 50 lessons, the same ~75 KB body answered as stored
// bytes by a plain HttpServer with the same threads and no database (the cost of
// the response size apart from ours), signed GET /progress/list of one record
// (the cost of signing apart from the payload), and signed POST /progress/save
// at 1, 8 and 64 connections; each as a ratio to /healthz in the same run.
// Every signed request is signed afresh.
// Usage: server_load_bench sqlite|postgres [SECONDS] [ONLY]
// ONLY runs just the lines whose name contains it (and /healthz, the reference).
// postgres needs ORVALO_TEST_POSTGRES_URL. Results go to stderr; the servers'
// request log goes to stdout.
#include "LoadClient.h"
#include "support/ServerHarness.h"
#include "time_format.h"

#include <cstdio>
#include <iostream>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr int kConnections = 64;
constexpr int kClientThreads = 2;
constexpr int kLessons = 50;

std::string rawRequest(const SignatureV4Request& request) {
    std::string raw = request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query) +
                      " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers)
        raw += name + ": " + value + "\r\n";
    raw += "content-length: " + std::to_string(request.body.size()) + "\r\n\r\n" + request.body;
    return raw;
}

std::string lessonBody(int number) {
    Json questions = Json::array();
    for (int q = 0; q < 10; ++q)
        questions.push_back(Json{{"ask", Json{{"learningLang", "Pregunta " + std::to_string(q)}, {"knownLang", "Question"}}},
                                 {"answers", Json::array({Json{{"learningLang", Json::array({"Respuesta", "Otra"})},
                                                               {"knownLang", "Answer"}}})}});
    return Json{{"title", "Lesson " + std::to_string(number)},
                {"description", "A lesson of ten questions"},
                {"learningLang", "es"},
                {"knownLang", "en"},
                {"questions", questions}}
        .dump();
}

// A plain HttpServer answering `body` to GET /stored: the HTTP stack and the
// response size without signature check, database or JSON.
std::unique_ptr<HttpServer> storedBodyServer(const std::string& body) {
    HttpServer::Settings settings;
    settings.port = 0;
    settings.threads = ServerHarness::kServerThreads;
    auto server = std::make_unique<HttpServer>(settings);
    server->route("GET", "/stored", [body](const ApiRequest&) { return ApiResponse{200, "application/json", body, {}}; });
    server->start();
    return server;
}

} // namespace

int main(int argc, char** argv) {
    const std::string backendName = argc > 1 ? argv[1] : "sqlite";
    const auto seconds = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 5);
    const std::string only = argc > 3 ? argv[3] : "";
    const auto kind = backendName == "postgres" ? TestBackend::Kind::Postgres : TestBackend::Kind::Sqlite;
    ServerHarness harness(kind);
    const TestUser user = harness.signedInUser("bench@example.com");
    harness.server().users().setQuota(user.email, kLessons, 0);
    const std::string progressBody =
        R"({"lessonId":"bench","questions":{"Pregunta 0":{"answers":{"Respuesta":{"timeToAnswerWithoutHelp":1200}}}}})";
    harness.signedCall(user, {"POST", "/progress/save", progressBody});
    for (int i = 0; i < kLessons; ++i) {
        if (harness.signedCall(user, {"POST", "/lesson", lessonBody(i)}).status != 200) {
            std::cerr << "could not create the lessons\n";
            return 1;
        }
    }
    const std::string lessons = harness.signedCall(user, {"GET", "/lesson"}).body;
    const auto stored = storedBodyServer(lessons);
    const std::string host = harness.http().host();
    const std::string storedHost = "127.0.0.1:" + std::to_string(stored->port());
    struct Line {
        std::string name;
        std::uint16_t port;
        int connections;
        std::function<std::string()> request;
    };
    const std::uint16_t port = harness.server().port();
    const auto save = [&] { return rawRequest(harness.signedRequest(user, {"POST", "/progress/save", progressBody})); };
    const std::vector<Line> lines{
        {"GET /healthz", port, kConnections, [&] { return rawRequest({"GET", "/healthz", "", {{"host", host}}, ""}); }},
        {"signed GET /lesson (50 lessons)", port, kConnections,
         [&] { return rawRequest(harness.signedRequest(user, {"GET", "/lesson"})); }},
        {"stored " + std::to_string(lessons.size() / 1000) + " kB body, no database", stored->port(), kConnections,
         [&] { return rawRequest({"GET", "/stored", "", {{"host", storedHost}}, ""}); }},
        {"signed GET /progress/list (1 record)", port, kConnections,
         [&] { return rawRequest(harness.signedRequest(user, {"GET", "/progress/list"})); }},
        {"signed POST /progress/save, 1 conn", port, 1, save},
        {"signed POST /progress/save, 8 conn", port, 8, save},
        {"signed POST /progress/save, 64 conn", port, kConnections, save},
    };
    double healthzRate = 0;
    std::fprintf(stderr, "backend=%s connections=%d seconds=%lld\n", backendName.c_str(), kConnections,
                 static_cast<long long>(seconds.count()));
    for (const auto& line : lines) {
        if (healthzRate != 0 && line.name.find(only) == std::string::npos)
            continue;
        bench::LoadClient client(line.port, line.request);
        const auto result = client.run(line.connections, kClientThreads, seconds);
        if (healthzRate == 0)
            healthzRate = result.requestsPerSecond;
        std::fprintf(stderr, "%-38s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  non-200 %llu  ratio to healthz %.2f\n",
                     line.name.c_str(), result.requestsPerSecond, result.p50Ms, result.p99Ms,
                     static_cast<unsigned long long>(result.failures), result.requestsPerSecond / healthzRate);
    }
    return 0;
}
