#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

class Attack : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(Attack);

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
    const std::vector<Case> cases{
        {"unsigned", tampered([](SignatureV4Request& r) { dropHeader(r, "authorization"); }), &victim},
        {"wrong signature",
         tampered([](SignatureV4Request& r) {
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
             setHeader(r, "x-amz-security-token", victim.credentials.sessionToken);
         }),
         &attacker},
        {"another user's authorization",
         tampered([&](SignatureV4Request& r) {
             setHeader(r, "authorization", victimRequest.headerValue("authorization"));
         }),
         &attacker},
        {"session token left unsigned",
         tampered([](SignatureV4Request& r) {
             auto& authorization = r.headers.back().second;
             authorization.replace(authorization.find(";x-amz-security-token"), 21, "");
         }),
         &victim},
        {"made-up session token",
         tampered([](SignatureV4Request& r) { setHeader(r, "x-amz-security-token", "eyJhbGciOiJub25lIn0.e30."); }),
         &victim},
        {"other service",
         tampered([](SignatureV4Request& r) {
             auto& authorization = r.headers.back().second;
             authorization.replace(authorization.find("execute-api"), 11, "s3");
         }),
         &victim},
    };
    for (const auto& testCase : cases) {
        const HttpResult result = harness().signedCall(*testCase.signer, testCase.call);
        EXPECT_EQ(result.status, 403) << testCase.name << ": " << result.body;
        EXPECT_EQ(result.headers.at("content-type"), "application/json") << testCase.name;
        EXPECT_FALSE(result.json().value("message", "").empty()) << testCase.name;
    }
    // Replaying a valid request within the window is the one thing signatures allow.
    EXPECT_EQ(harness().send(attackerRequest).status, 200);
    EXPECT_TRUE(harness().signedCall(victim, {"GET", "/progress/list"}).json()["items"].empty());
}

TEST_P(Attack, SignaturesMadeWithWellKnownKeysAreRefused) {
    TestUser impostor;
    impostor.credentials = {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "token"};
    EXPECT_EQ(harness().signedCall(impostor, {"GET", "/lesson"}).status, 403);
}
