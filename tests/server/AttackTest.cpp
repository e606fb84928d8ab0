/*
 * Sends signed calls that have been altered, forged or re-timed, and checks that each is refused
 * with 403 and a JSON message. A Tamper lambda in a Call edits the SignatureV4Request after
 * signing, and setHeader and dropHeader are the helpers for that. Further tests send text holding
 * U+0000 in ids, titles and keys, and bodies with a NUL byte and trailing data after a valid
 * document. They check these get 400 and change no stored row.
 */
#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

class Attack : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(Attack);

// Overwrites the value of every header with this name; it adds nothing when the name is absent.
void setHeader(SignatureV4Request& request, const std::string& name, const std::string& value) {
    for (auto& header : request.headers) {
        if (header.first == name)
            header.second = value;
    }
}

void dropHeader(SignatureV4Request& request, const std::string& name) {
    std::erase_if(request.headers, [&](const auto& header) { return header.first == name; });
}

} // namespace

TEST_P(Attack, ForgedOrStaleSignaturesGet403WithAJsonMessage) {
    const TestUser victim = harness().signedInUser("oa@example.com");
    const TestUser attacker = harness().signedInUser("ob@example.com");
    const std::string body = R"({"lessonId":"l","questions":{}})";
    // Signed untampered; only their headers and the second user's replay are used later.
    const auto victimRequest = harness().signedRequest(victim, {"POST", "/progress/save", body});
    const auto attackerRequest = harness().signedRequest(attacker, {"POST", "/progress/save", body});

    struct Case {
        const char* name;
        ServerHarness::Call call;
        const TestUser* signer;
    };
    const auto tampered = [&](ServerHarness::Tamper tamper) {
        return ServerHarness::Call{"POST", "/progress/save", body, "", {}, std::move(tamper)};
    };
    // Each case is signed by `signer` and then altered, so the signature no longer covers what
    // arrives.
    const std::vector<Case> cases{
        {"unsigned", tampered([](SignatureV4Request& r) { dropHeader(r, "authorization"); }), &victim},
        {"wrong signature",
         tampered([](SignatureV4Request& r) {
             // The last header is taken to be authorization. Its final character is flipped
             // between '0' and '1', so the signature always changes.
             auto& value = r.headers.back().second;
             value.back() = value.back() == '0' ? '1' : '0';
         }),
         &victim},
        {"altered body", tampered([](SignatureV4Request& r) { r.body = R"({"lessonId":"m","questions":{}})"; }),
         &victim},
        {"altered query", tampered([](SignatureV4Request& r) { r.query = "lessonId=m"; }), &victim},
        {"expired date", {"POST", "/progress/save", body, "", std::chrono::seconds(-16 * 60), {}}, &victim},
        {"future date", {"POST", "/progress/save", body, "", std::chrono::seconds(16 * 60), {}}, &victim},
        {"another user's session token",
         tampered([&](SignatureV4Request& r) {
             // The second user signs with their own key but carries the other user's session
             // token.
             setHeader(r, "x-amz-security-token", victim.credentials.sessionToken);
         }),
         &attacker},
        {"another user's authorization",
         tampered([&](SignatureV4Request& r) {
             // The other user's authorization header is copied onto the second user's request.
             setHeader(r, "authorization", victimRequest.headerValue("authorization"));
         }),
         &attacker},
        {"session token left unsigned",
         tampered([](SignatureV4Request& r) {
             auto& authorization = r.headers.back().second;
             // Removes the 21 characters of ";x-amz-security-token" from the signed header list,
             // so the token is sent but not covered by the signature.
             authorization.replace(authorization.find(";x-amz-security-token"), 21, "");
         }),
         &victim},
        {"made-up session token",
         tampered([](SignatureV4Request& r) { setHeader(r, "x-amz-security-token", "eyJhbGciOiJub25lIn0.e30."); }),
         &victim},
        {"other service",
         tampered([](SignatureV4Request& r) {
             auto& authorization = r.headers.back().second;
             // Swaps the 11 characters of "execute-api" in the credential scope for "s3".
             authorization.replace(authorization.find("execute-api"), 11, "s3");
         }),
         &victim},
    };
    for (const auto& testCase : cases) {
        const HttpResult result = harness().signedCall(*testCase.signer, testCase.call);
        EXPECT_EQ(result.status, 403) << testCase.name << ": " << result.body;
        // Every refusal must be JSON with a non-empty message, whatever the cause.
        EXPECT_EQ(result.headers.at("content-type"), "application/json") << testCase.name;
        EXPECT_FALSE(result.json().value("message", "").empty()) << testCase.name;
    }
    // Replaying a valid request within the window is the one thing signatures allow.
    EXPECT_EQ(harness().send(attackerRequest).status, 200);
    // The victim's list stays empty, so no refused save was stored under the victim.
    EXPECT_TRUE(harness().signedCall(victim, {"GET", "/progress/list"}).json()["items"].empty());
}

TEST_P(Attack, SignaturesMadeWithWellKnownKeysAreRefused) {
    TestUser impostor;
    // A key pair the test's name calls well known, never obtained through sign-in; the signature
    // made with it must get 403.
    impostor.credentials = {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "token"};
    EXPECT_EQ(harness().signedCall(impostor, {"GET", "/lesson"}).status, 403);
}

TEST_P(Attack, TextsHoldingUPlus0000AreRefusedAndReachNoOtherRow) {
    const TestUser user = harness().signedInUser("nul@example.com");
    const Json lesson{{"title", "Kept"},
                      {"description", "d"},
                      {"learningLang", "es"},
                      {"knownLang", "en"},
                      {"questions", Json::array()}};
    const HttpResult created = harness().signedCall(user, {"POST", "/lesson", lesson.dump()});
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string id = created.json()["id"];
    Json renamed = created.json();
    renamed["title"] = "Overwritten";
    // The count argument keeps the NUL inside the string, so the id is the real id followed by
    // "\0junk".
    renamed["id"] = id + std::string("\0junk", 5);
    Json titled = lesson;
    titled["title"] = std::string("Ti\0tle", 6);

    const std::vector<ServerHarness::Call> calls{
        {"PUT", "/lesson", renamed.dump()},
        {"POST", "/lesson", titled.dump()},
        {"DELETE", "/lesson", "", "id=" + id + "%00junk"},
        {"POST", "/progress/save",
         Json{{"lessonId", std::string("k\0a", 3)}, {"questions", Json::object()}}.dump()},
        {"POST", "/progress/save",
         Json{{"lessonId", std::string("k\0b", 3)}, {"questions", Json::object()}}.dump()},
        {"POST", "/progress/save",
         Json{{"lessonId", "k"}, {"questions", Json{{std::string("q\0", 2), Json::object()}}}}
             .dump()},
    };
    for (const auto& call : calls) {
        const HttpResult result = harness().signedCall(user, call);
        EXPECT_EQ(result.status, 400)
            << call.method << " " << call.query << call.body << ": " << result.body;
        EXPECT_NE(result.body.find("U+0000"), std::string::npos) << result.body;
    }
    // The lesson keeps its title and version 1, and no progress exists, so none of the six calls
    // wrote anything.
    const Json listed = harness().signedCall(user, {"GET", "/lesson"}).json()["items"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["title"], "Kept");
    EXPECT_EQ(listed[0]["version"], 1);
    EXPECT_TRUE(harness().signedCall(user, {"GET", "/progress/list"}).json()["items"].empty());
}

TEST_P(Attack, ADocumentFollowedByANulByteAndGarbageIsRefused) {
    const TestUser user = harness().signedInUser("trail@example.com");
    // 21 bytes: a NUL and then a second JSON object, appended after a complete document.
    const std::string garbage("\0{\"lessonId\":\"other\"}", 21);
    const std::string lesson =
        R"({"title":"T","description":"d","learningLang":"es","knownLang":"en","questions":[]})";
    for (const auto& call : std::vector<ServerHarness::Call>{
             {"POST", "/lesson", lesson + garbage},
             {"POST", "/progress/save", R"({"lessonId":"l","questions":{}})" + garbage}}) {
        const HttpResult result = harness().signedCall(user, call);
        EXPECT_EQ(result.status, 400) << call.path << ": " << result.body;
    }
    EXPECT_TRUE(harness().signedCall(user, {"GET", "/lesson"}).json()["items"].empty());
    // The unsigned identity endpoint must also refuse the trailer, with 400 and a
    // SerializationException type.
    const HttpResult signUp =
        harness().http().send("POST", "/",
                              {{"Content-Type", "application/x-amz-json-1.1"},
                               {"X-Amz-Target", ServerHarness::userPool("SignUp")}},
                              Json{{"ClientId", "orvalodesktop"},
                                   {"Username", "tail@example.com"},
                                   {"Password", ServerHarness::kPassword}}
                                      .dump() +
                                  garbage);
    EXPECT_EQ(signUp.status, 400) << signUp.body;
    EXPECT_EQ(signUp.json()["__type"], "SerializationException");
}
