// Listing a user's 100,000 practice events from orvalo-server over loopback,
// page by page as the app rebuilds its schedules: the whole history, then one
// language pair's half of it. Each listing runs several times; the median and
// the slowest are printed with the bytes and the pages it took, and how much
// of the median this client spent decoding JSON. The history
// is appended first, in the largest batches the API takes, and that time is
// printed too.
// Usage: server_practice_bench sqlite|postgres [EVENTS] [RUNS]
// postgres needs ORVALO_TEST_POSTGRES_URL. Results go to stderr; the server's
// request log goes to stdout.
#include "PracticeApi.h"
#include "support/ServerHarness.h"
#include "time_format.h"

#include <algorithm>
#include <cstdio>

using namespace orvalo;
using namespace orvalo::test;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Two pairs, three lessons, a question every 20 s, the ways of answering in turn.
Json eventJson(int number) {
    static const char* const kWays[] = {"voiceUnaided", "voiceAfterReveal", "selectedByHand", "skipped"};
    const char* way = kWays[number % 4];
    const bool skipped = std::string_view(way) == "skipped";
    const auto moment = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) +
                        std::chrono::seconds(20) * number;
    return Json{{"eventId", "bench-" + std::to_string(number)},
                {"lessonId", "lesson-" + std::to_string(number % 3)},
                {"questionKey", "¿Dónde está la estación de tren, por favor? " + std::to_string(number % 40)},
                {"answerKey", skipped ? Json(nullptr) : Json("Está al final de la calle, a la derecha.")},
                {"answeredBy", way},
                {"timeToAnswerWithoutHelp", 1800 + number % 900},
                {"timeToAnswerWithHelp", nullptr},
                {"timeToShowHelpPressed", nullptr},
                {"timeToSayPressed", 400},
                {"timeToSelectPressed", nullptr},
                {"practisedAt", time_format::isoUtc(moment)},
                {"learningLang", number % 2 ? "es" : "de"},
                {"knownLang", "en"}};
}

struct Listing {
    std::size_t events = 0;
    std::size_t bytes = 0;
    std::size_t pages = 0;
    /// Of the listing's time, what this client spent decoding the pages.
    double decodingMs = 0;
};

Listing listAll(const ServerHarness& harness, const TestUser& user, const std::string& filter) {
    Listing listing;
    std::string next;
    do {
        const std::string separator = filter.empty() ? "" : "&";
        const HttpResult page = harness.signedCall(
            user, {"GET", "/practice/list", "", next.empty() ? filter : filter + separator + "nextToken=" + next});
        if (page.status != 200)
            throw std::runtime_error("list failed: " + page.body);
        const auto decodingStart = Clock::now();
        const Json body = page.json();
        listing.decodingMs += millisecondsSince(decodingStart);
        listing.events += body["items"].size();
        listing.bytes += page.body.size();
        ++listing.pages;
        next = body["nextToken"].is_null() ? "" : body["nextToken"].get<std::string>();
    } while (!next.empty());
    return listing;
}

} // namespace

int main(int argc, char** argv) {
    const std::string backendName = argc > 1 ? argv[1] : "sqlite";
    const int events = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const auto kind = backendName == "postgres" ? TestBackend::Kind::Postgres : TestBackend::Kind::Sqlite;
    ServerHarness harness(kind);
    const TestUser user = harness.signedInUser("bench@example.com");

    const auto appendStart = Clock::now();
    for (int first = 0; first < events; first += static_cast<int>(PracticeApi::kMaxBatchEvents)) {
        Json batch = Json::array();
        for (int number = first; number < std::min(events, first + static_cast<int>(PracticeApi::kMaxBatchEvents));
             ++number)
            batch.push_back(eventJson(number));
        const HttpResult appended =
            harness.signedCall(user, {"POST", "/practice/append", Json{{"events", batch}}.dump()});
        if (appended.status != 200) {
            std::fprintf(stderr, "append failed: %s\n", appended.body.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "backend=%s events=%d page=%zu runs=%d\n", backendName.c_str(), events,
                 PracticeApi::kMaxPageEvents, runs);
    std::fprintf(stderr, "%-24s %9.0f ms (%zu per batch)\n", "append all", millisecondsSince(appendStart),
                 PracticeApi::kMaxBatchEvents);

    for (const auto& [name, filter] : std::vector<std::pair<std::string, std::string>>{
             {"list all", ""}, {"list one pair (es-en)", "learningLang=es&knownLang=en"}}) {
        std::vector<std::pair<double, Listing>> listings;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            Listing listing = listAll(harness, user, filter);
            listings.emplace_back(millisecondsSince(start), listing);
        }
        std::sort(listings.begin(), listings.end(),
                  [](const auto& one, const auto& other) { return one.first < other.first; });
        const auto& [medianMs, median] = listings[listings.size() / 2];
        std::fprintf(stderr,
                     "%-24s median %7.1f ms (decoding here %6.1f ms)  slowest %7.1f ms  %zu events  %zu pages  "
                     "%.1f MB\n",
                     name.c_str(), medianMs, median.decodingMs, listings.back().first, median.events, median.pages,
                     static_cast<double>(median.bytes) / 1e6);
    }
    return 0;
}
