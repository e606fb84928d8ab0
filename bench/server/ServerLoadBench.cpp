// Requests per second and p99 latency of orvalo-server at 64 connections on
// loopback: /healthz, signed GET /lesson with 50 lessons, signed POST
// /progress/save, and signed GET /progress/list of one record to show the
// cost of signing apart from the payload; each as a ratio to /healthz in the same run. Every signed
// request is signed afresh. Usage: server_load_bench sqlite|postgres [SECONDS]
// (postgres needs ORVALO_TEST_POSTGRES_URL). Results go to stderr; the
// server's request log goes to stdout.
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

} // namespace

int main(int argc, char** argv) {
    const std::string backendName = argc > 1 ? argv[1] : "sqlite";
    const auto seconds = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 5);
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
    const std::string host = harness.http().host();
    struct Endpoint {
        const char* name;
        std::function<std::string()> request;
    };
    const std::vector<Endpoint> endpoints{
        {"GET /healthz", [&] { return rawRequest({"GET", "/healthz", "", {{"host", host}}, ""}); }},
        {"signed GET /lesson (50 lessons)",
         [&] { return rawRequest(harness.signedRequest(user, {"GET", "/lesson"})); }},
        {"signed GET /progress/list (1 record)",
         [&] { return rawRequest(harness.signedRequest(user, {"GET", "/progress/list"})); }},
        {"signed POST /progress/save",
         [&] { return rawRequest(harness.signedRequest(user, {"POST", "/progress/save", progressBody})); }},
    };
    double healthzRate = 0;
    std::fprintf(stderr, "backend=%s connections=%d seconds=%lld\n", backendName.c_str(), kConnections,
                 static_cast<long long>(seconds.count()));
    for (const auto& endpoint : endpoints) {
        bench::LoadClient client(harness.server().port(), endpoint.request);
        const auto result = client.run(kConnections, kClientThreads, seconds);
        if (healthzRate == 0)
            healthzRate = result.requestsPerSecond;
        std::fprintf(stderr, "%-34s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  non-200 %llu  ratio to healthz %.2f\n",
                     endpoint.name, result.requestsPerSecond, result.p50Ms, result.p99Ms,
                     static_cast<unsigned long long>(result.failures), result.requestsPerSecond / healthzRate);
    }
    return 0;
}
