/*
 * Drives the lesson and progress HTTP API end to end on each backend, through a harness that signs
 * in users and signs their calls. Tests cover create, list, versioned update and delete of
 * lessons, the quota behind canCreateItems, and the isolation of each user's lessons and progress.
 * They also cover the fields the server sets on progress, 400 and 413 answers for bad or oversized
 * bodies, storage of SQL metacharacters as plain text, and account deletion. The harness clock is
 * advanced by hand where timestamps must differ.
 */
#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

// A minimal valid lesson: one question whose single answer lists its learningLang forms as an
// array of strings. Other tests break it one field at a time.
Json lessonJson(const std::string& title) {
    return Json{{"title", title},
                {"description", "d"},
                {"learningLang", "es"},
                {"knownLang", "en"},
                {"questions", Json::array({Json{{"ask", Json{{"learningLang", "¿Qué tal?"}, {"knownLang", "How are you?"}}},
                                                {"answers", Json::array({Json{{"learningLang", Json::array({"Bien"})},
                                                                              {"knownLang", "Fine"}}})}}})}};
}

// The sent version 41 and owner "someone else" are expected to be ignored: the first save still
// comes back as version 1, with an owner the server sets.
Json progressJson(const std::string& lessonId, int millis) {
    return Json{{"lessonId", lessonId},
                {"questions", Json{{"¿Qué tal?", Json{{"answers", Json{{"Bien", Json{{"timeToAnswerWithoutHelp", millis}}}}}}}}},
                {"version", 41},
                {"owner", "someone else"}};
}

class Api : public BackendTest {};
// Registers the parameterised suite for each backend; a TEST_P body can read the backend kind
// through GetParam.
ORVALO_ON_EVERY_BACKEND(Api);

} // namespace

TEST_P(Api, HealthNeedsNoSignature) {
    const HttpResult health = harness().http().send("GET", "/healthz", {}, "");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json()["status"], "ok");
}

TEST_P(Api, LessonsAreCreatedListedUpdatedWithVersionsAndDeleted) {
    const TestUser user = harness().signedInUser("ia@example.com");
    const HttpResult created = harness().signedCall(user, {"POST", "/lesson", lessonJson("First").dump()});
    ASSERT_EQ(created.status, 200) << created.body;
    // Both create and list answers must carry this ov-version header value.
    EXPECT_EQ(created.headers.at("ov-version"), "0.5.14");
    Json lesson = created.json();
    EXPECT_EQ(lesson["version"], 1);
    ASSERT_TRUE(lesson["id"].is_string());
    EXPECT_EQ(lesson["questions"][0]["ask"]["learningLang"], "¿Qué tal?");

    lesson["title"] = "Renamed";
    // The body still carries version 1 from the create; the server answers with version 2.
    const HttpResult updated = harness().signedCall(user, {"PUT", "/lesson", lesson.dump()});
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(updated.json()["version"], 2);

    // A second writer still holding version 1 loses nothing: it is told.
    const HttpResult stale = harness().signedCall(user, {"PUT", "/lesson", lesson.dump()});
    EXPECT_EQ(stale.status, 409);
    EXPECT_NE(stale.json()["message"].get<std::string>().find("changed since version 1"), std::string::npos);

    const HttpResult listed = harness().signedCall(user, {"GET", "/lesson"});
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(listed.headers.at("ov-version"), "0.5.14");
    ASSERT_EQ(listed.json()["items"].size(), 1u);
    EXPECT_EQ(listed.json()["items"][0]["title"], "Renamed");
    EXPECT_EQ(listed.json()["items"][0]["version"], 2);
    EXPECT_TRUE(listed.json()["canCreateItems"].get<bool>());

    const std::string id = lesson["id"];
    // Delete takes the id from the query, not the body, and a second delete of the same id is 404.
    EXPECT_EQ(harness().signedCall(user, {"DELETE", "/lesson", "", "id=" + id}).status, 200);
    EXPECT_EQ(harness().signedCall(user, {"DELETE", "/lesson", "", "id=" + id}).status, 404);
    EXPECT_TRUE(harness().signedCall(user, {"GET", "/lesson"}).json()["items"].empty());
}

TEST_P(Api, TheLessonQuotaDecidesCanCreateItems) {
    const TestUser user = harness().signedInUser("ja@example.com");
    // With this quota one lesson can be created. After it, canCreateItems turns false and a
    // further POST gets 403 with a message mentioning the quota.
    ASSERT_TRUE(harness().server().users().setQuota("ja@example.com", 1, 0));
    ASSERT_EQ(harness().signedCall(user, {"POST", "/lesson", lessonJson("One").dump()}).status, 200);
    EXPECT_FALSE(harness().signedCall(user, {"GET", "/lesson"}).json()["canCreateItems"].get<bool>());
    const HttpResult refused = harness().signedCall(user, {"POST", "/lesson", lessonJson("Two").dump()});
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.json()["message"].get<std::string>().find("quota"), std::string::npos);
}

TEST_P(Api, UsersSeeAndChangeOnlyTheirOwnLessonsAndProgress) {
    const TestUser owner = harness().signedInUser("ka@example.com");
    const TestUser other = harness().signedInUser("kb@example.com");
    const Json lesson = harness().signedCall(owner, {"POST", "/lesson", lessonJson("Mine").dump()}).json();
    ASSERT_EQ(harness().signedCall(owner, {"POST", "/progress/save", progressJson(lesson["id"], 900).dump()}).status, 200);

    EXPECT_TRUE(harness().signedCall(other, {"GET", "/lesson"}).json()["items"].empty());
    EXPECT_TRUE(harness().signedCall(other, {"GET", "/progress/list"}).json()["items"].empty());
    Json hijacked = lesson;
    hijacked["title"] = "Theirs now";
    // Another user's lesson answers PUT and DELETE with 404, the same as a missing id.
    EXPECT_EQ(harness().signedCall(other, {"PUT", "/lesson", hijacked.dump()}).status, 404);
    EXPECT_EQ(harness().signedCall(other, {"DELETE", "/lesson", "", "id=" + lesson["id"].get<std::string>()}).status, 404);
    // The other user's progress under the same lesson id is theirs alone.
    ASSERT_EQ(harness().signedCall(other, {"POST", "/progress/save", progressJson(lesson["id"], 5).dump()}).json()["version"], 1);

    const Json mine = harness().signedCall(owner, {"GET", "/lesson"}).json();
    ASSERT_EQ(mine["items"].size(), 1u);
    EXPECT_EQ(mine["items"][0]["title"], "Mine");
    const Json progress = harness().signedCall(owner, {"GET", "/progress/list"}).json();
    ASSERT_EQ(progress["items"].size(), 1u);
    EXPECT_EQ(progress["items"][0]["questions"]["¿Qué tal?"]["answers"]["Bien"]["timeToAnswerWithoutHelp"], 900);
}

TEST_P(Api, ProgressSaveSetsOwnerTimesAndRaisesTheVersion) {
    const TestUser user = harness().signedInUser("la@example.com");
    const HttpResult first = harness().signedCall(user, {"POST", "/progress/save", progressJson("lesson-1", 1200).dump()});
    ASSERT_EQ(first.status, 200) << first.body;
    const Json saved = first.json();
    EXPECT_EQ(saved["version"], 1);
    EXPECT_NE(saved["owner"], "someone else");
    // The sent owner is replaced by a 36-character value that stays the same on later saves.
    EXPECT_EQ(saved["owner"].get<std::string>().size(), 36u);
    EXPECT_EQ(saved["createdAt"], saved["updatedAt"]);

    // Five seconds on the harness clock make the second save's updatedAt differ, while createdAt
    // keeps its first value.
    harness().clock().advance(std::chrono::seconds(5));
    const Json second =
        harness().signedCall(user, {"POST", "/progress/save", progressJson("lesson-1", 800).dump()}).json();
    EXPECT_EQ(second["version"], 2);
    EXPECT_EQ(second["createdAt"], saved["createdAt"]);
    EXPECT_NE(second["updatedAt"], saved["updatedAt"]);
    EXPECT_EQ(second["owner"], saved["owner"]);

    const Json list = harness().signedCall(user, {"GET", "/progress/list"}).json();
    ASSERT_EQ(list["items"].size(), 1u);
    // The listed item must equal the whole document the second save returned.
    EXPECT_EQ(list["items"][0], second);
}

TEST_P(Api, BadBodiesGet400NamingTheProblemAndHugeOnes413) {
    const TestUser user = harness().signedInUser("ma@example.com");
    Json noTitle = lessonJson("x");
    noTitle.erase("title");
    Json stringAnswers = lessonJson("x");
    stringAnswers["questions"][0]["answers"][0]["learningLang"] = "Bien";
    Json noAnswers = lessonJson("x");
    noAnswers["questions"][0]["answers"] = Json::array();
    struct Case {
        std::string method;
        std::string path;
        std::string body;
        // Text that must appear somewhere in the 400 body, naming the problem.
        std::string named;
    };
    const std::vector<Case> cases{
        {"POST", "/lesson", "{\"title\": ", "JSON"},
        {"POST", "/lesson", "[1, 2]", "object"},
        {"POST", "/lesson", noTitle.dump(), "title"},
        {"POST", "/lesson", stringAnswers.dump(), "questions[0].answers[0].learningLang"},
        {"POST", "/lesson", lessonJson(" ").dump(), "the title is empty"},
        {"POST", "/lesson", noAnswers.dump(), "question 1 has no answers"},
        {"POST", "/lesson", "{\"title\": \"\xC3\x28\"}", "UTF-8"},
        {"PUT", "/lesson", lessonJson("no id").dump(), "id and version"},
        {"POST", "/progress/save", Json{{"lessonId", 3}, {"questions", Json::object()}}.dump(), "lessonId"},
        {"POST", "/progress/save", Json{{"lessonId", ""}, {"questions", Json::object()}}.dump(), "lessonId"},
        {"POST", "/progress/save", std::string(100, '[') + std::string(100, ']'), "deep"},
    };
    for (const auto& testCase : cases) {
        const HttpResult result = harness().signedCall(user, {testCase.method, testCase.path, testCase.body});
        EXPECT_EQ(result.status, 400) << testCase.body;
        EXPECT_NE(result.body.find(testCase.named), std::string::npos) << result.body;
    }
    // A DELETE with no id query is a 400, not a 404.
    EXPECT_EQ(harness().signedCall(user, {"DELETE", "/lesson"}).status, 400);

    Json huge = lessonJson("huge");
    // A 1 MiB description puts the body over the lesson route's limit, giving 413, and nothing is
    // stored.
    huge["description"] = std::string(1024 * 1024, 'a');
    const HttpResult tooLarge = harness().signedCall(user, {"POST", "/lesson", huge.dump()});
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_TRUE(harness().signedCall(user, {"GET", "/lesson"}).json()["items"].empty());
}

TEST_P(Api, SqlMetacharactersAreKeptAsText) {
    const TestUser user = harness().signedInUser("na@example.com");
    const std::string sneaky = "x'); DROP TABLE lessons; -- \" ; SELECT * FROM users WHERE '1'='1";
    const Json created = harness().signedCall(user, {"POST", "/lesson", lessonJson(sneaky).dump()}).json();
    EXPECT_EQ(created["title"], sneaky);
    EXPECT_EQ(harness().signedCall(user, {"POST", "/progress/save", progressJson(sneaky, 1).dump()}).json()["lessonId"],
              sneaky);
    // A percent-encoded id made of quote and OR text matches no lesson and gets 404, as does the
    // same text sent as the id in a PUT.
    EXPECT_EQ(harness().signedCall(user, {"DELETE", "/lesson", "", "id=%27%20OR%20%271%27%3D%271"}).status, 404);
    Json wrongId = created;
    wrongId["id"] = "' OR '1'='1";
    EXPECT_EQ(harness().signedCall(user, {"PUT", "/lesson", wrongId.dump()}).status, 404);
    const Json listed = harness().signedCall(user, {"GET", "/lesson"}).json();
    ASSERT_EQ(listed["items"].size(), 1u);
    EXPECT_EQ(listed["items"][0]["title"], sneaky);
    EXPECT_EQ(harness().signedCall(user, {"GET", "/progress/list"}).json()["items"][0]["lessonId"], sneaky);
}

TEST_P(Api, DeletingAnAccountRemovesWhatItOwnsAndNothingElse) {
    const TestUser leaving = harness().signedInUser("lea@example.com");
    const TestUser staying = harness().signedInUser("sam@example.com");
    for (const TestUser* user : {&leaving, &staying}) {
        const Json lesson = harness().signedCall(*user, {"POST", "/lesson", lessonJson("Mine").dump()}).json();
        ASSERT_EQ(harness().signedCall(*user, {"POST", "/progress/save", progressJson(lesson["id"], 900).dump()}).status,
                  200);
    }
    // DeleteUser is called through the identity endpoint with the leaving user's access token.
    ASSERT_EQ(harness().identity(ServerHarness::userPool("DeleteUser"), Json{{"AccessToken", leaving.accessToken}}).status,
              200);

    EXPECT_EQ(harness().signedCall(staying, {"GET", "/lesson"}).json()["items"].size(), 1u);
    EXPECT_EQ(harness().signedCall(staying, {"GET", "/progress/list"}).json()["items"].size(), 1u);
    // The address is free again, for a new account that starts empty.
    const TestUser returning = harness().signedInUser("lea@example.com");
    // Signing up again with the same email yields a new identity id whose lesson and progress
    // lists are both empty.
    EXPECT_NE(returning.identityId, leaving.identityId);
    EXPECT_TRUE(harness().signedCall(returning, {"GET", "/lesson"}).json()["items"].empty());
    EXPECT_TRUE(harness().signedCall(returning, {"GET", "/progress/list"}).json()["items"].empty());
}
