#include "PracticeApi.h"
#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

Json eventJson(const std::string& id, const std::string& practisedAt, const std::string& learningLang = "es") {
    return Json{{"eventId", id},
                {"lessonId", "lesson-1"},
                {"questionKey", "¿Qué tal?"},
                {"answerKey", "Bien"},
                {"answeredBy", "voiceUnaided"},
                {"timeToAnswerWithoutHelp", 1800},
                {"timeToAnswerWithHelp", nullptr},
                {"timeToShowHelpPressed", nullptr},
                {"timeToSayPressed", 300},
                {"timeToSelectPressed", nullptr},
                {"practisedAt", practisedAt},
                {"learningLang", learningLang},
                {"knownLang", "en"}};
}

std::string batch(const std::vector<Json>& events) { return Json{{"events", events}}.dump(); }

std::vector<std::string> idsOf(const Json& items) {
    std::vector<std::string> ids;
    for (const Json& item : items)
        ids.push_back(item["eventId"]);
    return ids;
}

class PracticeHistory : public BackendTest {
protected:
    HttpResult append(const TestUser& user, const std::vector<Json>& events) {
        return harness().signedCall(user, {"POST", "/practice/append", batch(events)});
    }
    HttpResult list(const TestUser& user, const std::string& query = "") {
        return harness().signedCall(user, {"GET", "/practice/list", "", query});
    }
    /// Every event's id, following the pages.
    std::vector<std::string> allIds(const TestUser& user, const std::string& query = "") {
        std::vector<std::string> ids;
        std::string next;
        do {
            const std::string separator = query.empty() ? "" : "&";
            const HttpResult page = list(user, next.empty() ? query : query + separator + "nextToken=" + next);
            EXPECT_EQ(page.status, 200) << page.body;
            for (const std::string& id : idsOf(page.json()["items"]))
                ids.push_back(id);
            next = page.json()["nextToken"].is_null() ? "" : page.json()["nextToken"].get<std::string>();
        } while (!next.empty() && ids.size() < 1000);
        return ids;
    }
};
ORVALO_ON_EVERY_BACKEND(PracticeHistory);

class BoundedPracticeHistory : public PracticeHistory {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.practiceEventsPerUser = 5;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(BoundedPracticeHistory);

} // namespace

TEST_P(PracticeHistory, AppendedEventsComeBackAsSentInTimeOrder) {
    const TestUser user = harness().signedInUser("pa@example.com");
    Json skipped = eventJson("e-skipped", "2026-03-02T09:00:00Z");
    skipped["answerKey"] = nullptr;
    skipped["answeredBy"] = "skipped";
    Json byHand = eventJson("e-hand", "2026-03-01T10:00:00.5Z");
    byHand["answeredBy"] = "selectedByHand";
    byHand["timeToSelectPressed"] = 4200;
    const Json revealed = [] {
        Json event = eventJson("e-revealed", "2026-03-01T08:00:00.000Z");
        event["answeredBy"] = "voiceAfterReveal";
        event["timeToShowHelpPressed"] = 2500;
        event["timeToAnswerWithHelp"] = 5100;
        return event;
    }();
    const HttpResult appended = append(user, {skipped, byHand, revealed, eventJson("e-unaided", "2026-03-01T09:00:00Z")});
    ASSERT_EQ(appended.status, 200) << appended.body;
    EXPECT_EQ(appended.json(), (Json{{"added", 4}, {"alreadyStored", 0}}));

    const HttpResult listed = list(user);
    ASSERT_EQ(listed.status, 200) << listed.body;
    const Json items = listed.json()["items"];
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"e-revealed", "e-unaided", "e-hand", "e-skipped"}));
    EXPECT_TRUE(listed.json()["nextToken"].is_null());
    // Every field as sent; the moment in the server's form.
    EXPECT_EQ(items[0], revealed);
    byHand["practisedAt"] = "2026-03-01T10:00:00.500Z";
    EXPECT_EQ(items[2], byHand);
    skipped["practisedAt"] = "2026-03-02T09:00:00.000Z";
    EXPECT_EQ(items[3], skipped);

    EXPECT_EQ(idsOf(list(user, "since=2026-03-01T09%3A00%3A00.000Z").json()["items"]),
              (std::vector<std::string>{"e-unaided", "e-hand", "e-skipped"}));
    EXPECT_TRUE(list(user, "since=2026-03-03T00%3A00%3A00Z").json()["items"].empty());
}

TEST_P(PracticeHistory, PagesAndThePairFilterKeepTheTimeOrder) {
    const TestUser user = harness().signedInUser("pb@example.com");
    // Three events in one millisecond: pages must neither repeat nor skip within it.
    ASSERT_EQ(append(user, {eventJson("d", "2026-03-01T08:00:00.003Z", "de"),
                            eventJson("c", "2026-03-01T08:00:00.002Z"), eventJson("b2", "2026-03-01T08:00:00.002Z"),
                            eventJson("b1", "2026-03-01T08:00:00.002Z", "de"), eventJson("a", "2026-03-01T08:00:00.001Z")})
                  .status,
              200);
    const std::vector<std::string> whole = allIds(user);
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_EQ(whole.front(), "a");
    EXPECT_EQ(whole.back(), "d");
    for (const char* limit : {"limit=1", "limit=2", "limit=4", "limit=5"})
        EXPECT_EQ(allIds(user, limit), whole) << limit;
    const HttpResult full = list(user, "limit=5");
    EXPECT_TRUE(full.json()["nextToken"].is_null()) << "a page holding the last event says so";

    std::vector<std::string> spanish;
    std::copy_if(whole.begin(), whole.end(), std::back_inserter(spanish),
                 [](const std::string& id) { return id != "d" && id != "b1"; });
    EXPECT_EQ(allIds(user, "limit=1&learningLang=es&knownLang=en"), spanish);
    EXPECT_EQ(allIds(user, "learningLang=de&knownLang=en&since=2026-03-01T08%3A00%3A00.002Z"),
              (std::vector<std::string>{"b1", "d"}));
    EXPECT_TRUE(list(user, "learningLang=es&knownLang=de").json()["items"].empty());
}

TEST_P(PracticeHistory, AResentBatchAddsNothingTwice) {
    const TestUser user = harness().signedInUser("pc@example.com");
    const std::vector<Json> first{eventJson("e1", "2026-03-01T08:00:00Z"), eventJson("e2", "2026-03-01T08:01:00Z")};
    ASSERT_EQ(append(user, first).json(), (Json{{"added", 2}, {"alreadyStored", 0}}));
    EXPECT_EQ(append(user, first).json(), (Json{{"added", 0}, {"alreadyStored", 2}}));
    // A resend that grew meanwhile adds only the new event; the stored one keeps what was first sent.
    Json changed = eventJson("e2", "2026-03-05T08:00:00Z");
    changed["lessonId"] = "another";
    EXPECT_EQ(append(user, {changed, eventJson("e3", "2026-03-01T08:02:00Z")}).json(),
              (Json{{"added", 1}, {"alreadyStored", 1}}));
    const Json items = list(user).json()["items"];
    EXPECT_EQ(idsOf(items), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_EQ(items[1]["lessonId"], "lesson-1");
}

TEST_P(PracticeHistory, UsersNeitherReadNorAddEachOthersEvents) {
    const TestUser owner = harness().signedInUser("pd@example.com");
    const TestUser other = harness().signedInUser("pe@example.com");
    ASSERT_EQ(append(owner, {eventJson("shared-id", "2026-03-01T08:00:00Z"), eventJson("owner-2", "2026-03-03T08:00:00Z")})
                  .status,
              200);

    EXPECT_TRUE(list(other).json()["items"].empty());
    // The same id from another user is that user's own event: it neither
    // reaches nor replaces the owner's, nor tells that the owner has one.
    Json theirs = eventJson("shared-id", "2026-03-02T08:00:00Z");
    theirs["lessonId"] = "theirs";
    EXPECT_EQ(append(other, {theirs}).json(), (Json{{"added", 1}, {"alreadyStored", 0}}));
    const Json mine = list(owner).json()["items"];
    EXPECT_EQ(idsOf(mine), (std::vector<std::string>{"shared-id", "owner-2"}));
    EXPECT_EQ(mine[0]["lessonId"], "lesson-1");
    // The owner's page token, in the other user's hands, reads the other's events only.
    const std::string ownersToken = list(owner, "limit=1").json()["nextToken"];
    const Json continued = list(other, "nextToken=" + ownersToken).json()["items"];
    ASSERT_EQ(continued.size(), 1u);
    EXPECT_EQ(continued[0]["lessonId"], "theirs");

    EXPECT_EQ(harness().http().send("GET", "/ov-main/practice/list", {}, "").status, 403);
    // A body swapped after signing is refused, not added.
    const HttpResult swapped = harness().signedCall(
        other, {"POST", "/practice/append", batch({eventJson("x", "2026-03-01T08:00:00Z")}), "", {},
                [](SignatureV4Request& request) { request.body = batch({eventJson("y", "2026-03-01T08:00:00Z")}); }});
    EXPECT_EQ(swapped.status, 403);
    EXPECT_EQ(list(other).json()["items"].size(), 1u);

    // A deleted account's events go with it.
    ASSERT_EQ(harness().identity(ServerHarness::userPool("DeleteUser"), Json{{"AccessToken", owner.accessToken}}).status,
              200);
    const TestUser returning = harness().signedInUser("pd@example.com");
    EXPECT_TRUE(list(returning).json()["items"].empty());
    EXPECT_EQ(list(other).json()["items"].size(), 1u);
}

TEST_P(BoundedPracticeHistory, TheOldestEventsGoFirstAndOnlyTheUsersOwn) {
    const TestUser user = harness().signedInUser("pf@example.com");
    const TestUser other = harness().signedInUser("pg@example.com");
    ASSERT_EQ(append(other, {eventJson("o1", "2026-01-01T00:00:00Z"), eventJson("o2", "2026-01-02T00:00:00Z")}).status,
              200);
    ASSERT_EQ(append(user, {eventJson("d4", "2026-03-04T00:00:00Z"), eventJson("d2", "2026-03-02T00:00:00Z"),
                            eventJson("d3", "2026-03-03T00:00:00Z"), eventJson("d5", "2026-03-05T00:00:00Z")})
                  .status,
              200);
    // Two more: one newer than all, one older than all (an outbox sent late).
    EXPECT_EQ(append(user, {eventJson("d6", "2026-03-06T00:00:00Z"), eventJson("d1", "2026-03-01T00:00:00Z")}).json(),
              (Json{{"added", 2}, {"alreadyStored", 0}}));
    EXPECT_EQ(allIds(user), (std::vector<std::string>{"d2", "d3", "d4", "d5", "d6"}));
    // A batch larger than the bound keeps its newest.
    std::vector<Json> many;
    for (int day = 10; day < 17; ++day)
        many.push_back(eventJson("n" + std::to_string(day), "2026-03-" + std::to_string(day) + "T00:00:00Z"));
    ASSERT_EQ(append(user, many).status, 200);
    EXPECT_EQ(allIds(user), (std::vector<std::string>{"n12", "n13", "n14", "n15", "n16"}));
    EXPECT_EQ(allIds(other), (std::vector<std::string>{"o1", "o2"}));
}

TEST_P(PracticeHistory, BadBodiesAndQueriesGet400NamingTheProblem) {
    const TestUser user = harness().signedInUser("ph@example.com");
    const auto with = [](const char* key, const Json& value) {
        Json event = eventJson("e1", "2026-03-01T08:00:00Z");
        event[key] = value;
        return batch({event});
    };
    const auto without = [](const char* key) {
        Json event = eventJson("e1", "2026-03-01T08:00:00Z");
        event.erase(key);
        return batch({event});
    };
    const std::vector<Json> tooMany(PracticeApi::kMaxBatchEvents + 1, eventJson("e1", "2026-03-01T08:00:00Z"));
    Json skippedWithAnswer = eventJson("e1", "2026-03-01T08:00:00Z");
    skippedWithAnswer["answeredBy"] = "skipped";
    const std::vector<std::pair<std::string, std::string>> bodies{
        {"{\"events\": ", "JSON"},
        {"[]", "object"},
        {"{}", "events: missing"},
        {R"({"events": {}})", "events: expected an array"},
        {batch(tooMany), "at most 200 events"},
        {R"({"events": [3]})", "events[0]: expected an object"},
        {without("eventId"), "events[0].eventId: missing"},
        {with("eventId", ""), "events[0].eventId: expected 1 to 64"},
        {with("eventId", "a b"), "events[0].eventId"},
        {with("eventId", std::string(65, 'a')), "events[0].eventId"},
        {with("eventId", "a.b"), "events[0].eventId"},
        {with("lessonId", ""), "events[0].lessonId: expected 1 to 256 bytes"},
        {with("lessonId", std::string(257, 'x')), "events[0].lessonId"},
        {with("questionKey", 5), "events[0].questionKey: expected a string"},
        {with("questionKey", std::string(2001, 'x')), "events[0].questionKey: expected 1 to 2000 bytes"},
        {with("answerKey", ""), "events[0].answerKey: expected 1 to 2000 bytes"},
        {with("answerKey", nullptr), "events[0].answerKey: expected the answer's key"},
        {batch({skippedWithAnswer}), "events[0].answerKey: expected null when answeredBy is skipped"},
        {with("answeredBy", "voice"), "events[0].answeredBy: expected one of voiceUnaided"},
        {without("answeredBy"), "events[0].answeredBy: missing"},
        {with("timeToSayPressed", -1), "events[0].timeToSayPressed: expected null or milliseconds"},
        {with("timeToAnswerWithoutHelp", "fast"), "events[0].timeToAnswerWithoutHelp: expected a number"},
        {with("practisedAt", "2026-03-01 08:00"), "events[0].practisedAt: expected a UTC time"},
        {with("practisedAt", "2026-02-30T08:00:00Z"), "events[0].practisedAt"},
        {without("practisedAt"), "events[0].practisedAt: missing"},
        {with("learningLang", "ES"), "events[0].learningLang: expected a language code"},
        {with("knownLang", ""), "events[0].knownLang"},
        {with("lessonId", std::string("a\0b", 3)), "U+0000"},
    };
    for (const auto& [body, named] : bodies) {
        const HttpResult result = harness().signedCall(user, {"POST", "/practice/append", body});
        EXPECT_EQ(result.status, 400) << body.substr(0, 200);
        EXPECT_NE(result.body.find(named), std::string::npos) << result.body.substr(0, 300);
    }
    // One bad event refuses its whole batch.
    Json mixed = Json::parse(with("knownLang", 1));
    mixed["events"].insert(mixed["events"].begin(), eventJson("fine", "2026-03-01T08:00:00Z"));
    EXPECT_EQ(harness().signedCall(user, {"POST", "/practice/append", mixed.dump()}).status, 400);
    EXPECT_TRUE(list(user).json()["items"].empty());

    const std::vector<std::pair<std::string, std::string>> queries{
        {"since=yesterday", "since must be a UTC time"},
        {"since=2026-03-01T08%3A00%3A00", "since must be a UTC time"},
        {"since=2026-03-01T08:00:00Z", "the query must be percent-encoded"},
        {"learningLang=es", "learningLang and knownLang go together"},
        {"knownLang=en", "learningLang and knownLang go together"},
        {"learningLang=es&knownLang=EN", "language codes"},
        {"limit=0", "limit must be a number from 1 to 5000"},
        {"limit=5001", "limit must be"},
        {"limit=ten", "limit must be"},
        {"limit=-1", "limit must be"},
        {"nextToken=abc", "nextToken must be one a previous page gave"},
        {"nexttoken=1.a", "unknown parameter 'nexttoken'"},
        {"&nextToken=1.a", "percent-encoded"},
        {"nextToken=12.", "nextToken"},
        {"nextToken=-1.a", "nextToken"},
        {"nextToken=1x.a", "nextToken"},
        {"nextToken=1.a%27%20OR%201%3D1", "nextToken"},
    };
    for (const auto& [query, named] : queries) {
        const HttpResult result = list(user, query);
        EXPECT_EQ(result.status, 400) << query;
        EXPECT_NE(result.body.find(named), std::string::npos) << result.body;
    }
}
