/*
 * Serves the practice-event endpoints. append decodes a bounded batch of events from the JSON body
 * and stores them. list checks the query string, turns it into a PracticeEventStore::Query, and
 * wraps the store's page of stored JSON texts.
 */
#include "PracticeApi.h"

#include "LessonModel/JsonFields.h"
#include "RequestJson.h"
#include "ServerClock.h"
#include "Support/Exception.h"
#include "time_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace orvalo {
namespace {

// Every query name must be one of these; _listQuery refuses any other.
constexpr std::array<std::string_view, 5> kListParameters{"since", "learningLang", "knownLang", "limit",
                                                          "nextToken"};

} // namespace

ApiResponse PracticeApi::append(const UserRecord& user, const ApiRequest& request) {
    std::vector<PracticeEventPtr> events;
    try {
        const Json body = parseRequestJson(request.http.body);
        const auto found = body.find("events");
        // The size is checked on the raw array, so an oversized batch is refused before any event
        // is decoded. A missing or non-array events field is left for requiredList to report.
        if (found != body.end() && found->is_array() && found->size() > kMaxBatchEvents)
            throw TypeError("events: expected at most " + std::to_string(kMaxBatchEvents) + " events, got " +
                            std::to_string(found->size()));
        events = JsonFields(body).requiredList<PracticeEvent>("events");
    } catch (const std::exception& failure) {
        // Any decoding failure, including the size check, becomes a 400 with the failure's
        // description.
        return ApiResponse::message(400, "Invalid practice events: " + describeFailure(failure));
    }
    const PracticeEventStore::Appended appended = _events.append(user.id, events);
    return ApiResponse::json(200, Json{{"added", appended.added}, {"alreadyStored", appended.alreadyStored}});
}

std::optional<PracticeEventStore::Query> PracticeApi::_listQuery(const ApiRequest& request, ApiResponse& refusal) {
    const auto refuse = [&](const std::string& problem) {
        refusal = ApiResponse::message(400, "Invalid practice list query: " + problem);
        return std::nullopt;
    };
    // queryNames is empty when the query is not properly percent-encoded.
    const auto names = request.queryNames();
    if (!names)
        return refuse("the query must be percent-encoded as RFC 3986 asks, e.g. ':' as %3A.");
    // A misspelt name would otherwise be ignored: a misspelt nextToken would
    // give the first page again and again.
    for (const std::string& name : *names) {
        if (std::find(kListParameters.begin(), kListParameters.end(), name) == kListParameters.end())
            return refuse("unknown parameter '" + name + "' (known: since, learningLang, knownLang, limit, nextToken).");
    }
    PracticeEventStore::Query query;
    std::int64_t sinceMs = 0;
    if (const auto since = request.queryValue("since")) {
        const auto time = time_format::parseIsoUtc(*since);
        if (!time)
            return refuse("since must be a UTC time like 2026-01-31T08:00:00.000Z.");
        sinceMs = ServerClock::millisecondsOf(*time);
    }
    std::optional<PracticeCursor> token;
    if (const auto text = request.queryValue("nextToken")) {
        token = PracticeCursor::fromToken(*text);
        if (!token)
            return refuse("nextToken must be one a previous page gave.");
    }
    // The cursor combines since with any nextToken; with neither, listing starts at time 0.
    query.after = PracticeCursor::startOf(sinceMs, token);
    const auto learningLang = request.queryValue("learningLang");
    const auto knownLang = request.queryValue("knownLang");
    // Both codes must be given, or neither; one alone is refused instead of filtering on half a
    // pair.
    if (learningLang.has_value() != knownLang.has_value())
        return refuse("learningLang and knownLang go together.");
    if (learningLang) {
        if (!PracticeEvent::isLanguageCode(*learningLang) || !PracticeEvent::isLanguageCode(*knownLang))
            return refuse("learningLang and knownLang must be language codes of 2 to 8 lower-case letters.");
        query.pair.emplace(*learningLang, *knownLang);
    }
    // An absent limit means the largest page.
    query.limit = kMaxPageEvents;
    if (const auto limit = request.queryValue("limit")) {
        // from_chars must consume the whole text, and the result must lie in 1..kMaxPageEvents.
        // "20x", "0" and "-1" are all refused.
        const auto [end, error] = std::from_chars(limit->data(), limit->data() + limit->size(), query.limit);
        if (error != std::errc() || end != limit->data() + limit->size() || query.limit < 1 ||
            query.limit > kMaxPageEvents)
            return refuse("limit must be a number from 1 to " + std::to_string(kMaxPageEvents) + ".");
    }
    return query;
}

ApiResponse PracticeApi::list(const UserRecord& user, const ApiRequest& request) {
    ApiResponse refusal;
    const auto query = _listQuery(request, refusal);
    if (!query)
        return refusal;
    const PracticeEventStore::Page page = _events.list(user.id, *query);
    std::string body;
    // The page's events are already JSON texts joined by commas, so they are spliced in without
    // decoding; the extra reserve leaves room for the wrapper.
    body.reserve(page.joined.size() + 128);
    body += "{\"items\":[";
    body += page.joined;
    body += "],\"nextToken\":";
    // The token goes through Json so its text is quoted and escaped. The field is null when the
    // store gives no next cursor.
    body += page.next ? Json(page.next->toToken()).dump() : "null";
    body += "}";
    return {200, "application/json", std::move(body), {}};
}

} // namespace orvalo
