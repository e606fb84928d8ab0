#include "Support/Exception.h"
#include "Signing/SignatureV4.h"
#include "Support/digest_utils.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

const SignatureV4Credentials kExampleCredentials{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", ""};
constexpr const char* kExampleDate = "20150830T123600Z";

SignatureV4Request exampleGet() { return {"GET", "/", "", {{"Host", "example.amazonaws.com"}}, ""}; }

} // namespace

// Vectors of the AWS Signature V4 test suite (get-vanilla, get-vanilla-query-order-key-case,
// post-x-www-form-urlencoded); botocore signs them identically.
TEST(SignatureV4, SignsTheAwsTestSuiteRequests) {
    struct Case {
        SignatureV4Request request;
        std::string authorization;
    };
    const std::vector<Case> cases{
        {exampleGet(),
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=host;x-amz-date, "
         "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
        {{"GET", "/", "Param2=value2&Param1=value1", {{"Host", "example.amazonaws.com"}}, ""},
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=host;x-amz-date, "
         "Signature=b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500"},
        {{"POST",
          "/",
          "",
          {{"Content-Type", "application/x-www-form-urlencoded"}, {"Host", "example.amazonaws.com"}},
          "Param1=value1"},
         "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
         "SignedHeaders=content-type;host;x-amz-date, "
         "Signature=ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a"},
    };
    const SignatureV4 signer("us-east-1", "service");
    for (Case testCase : cases) {
        signer.sign(testCase.request, kExampleCredentials, kExampleDate);
        EXPECT_EQ(testCase.request.headerValue("authorization"), testCase.authorization)
            << testCase.request.method << " " << testCase.request.query;
    }
}

TEST(SignatureV4, VerifierRecomputesTheSignatureOnlyForTheSignedRequest) {
    const SignatureV4 signer("eu-west-1", "execute-api");
    const SignatureV4Credentials credentials{"ASIAEXAMPLE", "secret", "session"};
    SignatureV4Request request{"PUT", "/ov-main/lesson", "id=a%20b", {{"host", "h:1"}}, R"({"title":"x"})"};
    signer.sign(request, credentials, "20261216T065115Z");
    const auto authorization = SignatureV4Authorization::parse(request.headerValue("authorization"));
    EXPECT_EQ(authorization.accessKeyId, "ASIAEXAMPLE");
    EXPECT_EQ(authorization.signedHeaders, (std::vector<std::string>{"host", "x-amz-date", "x-amz-security-token"}));
    const auto recomputed = [&](const SignatureV4Request& candidate) {
        return signer.signature(candidate, authorization.signedHeaders, "secret", "20261216T065115Z");
    };
    EXPECT_EQ(recomputed(request), authorization.signature);
    // Equivalent query encodings canonicalise alike.
    SignatureV4Request reencoded = request;
    reencoded.query = "id=a%20b&";
    EXPECT_EQ(recomputed(reencoded), authorization.signature);

    const std::vector<std::pair<const char*, std::function<void(SignatureV4Request&)>>> changes{
        {"method", [](SignatureV4Request& r) { r.method = "POST"; }},
        {"path", [](SignatureV4Request& r) { r.path = "/ov-main/lessons"; }},
        {"query", [](SignatureV4Request& r) { r.query = "id=a%20c"; }},
        {"body", [](SignatureV4Request& r) { r.body += " "; }},
        {"host", [](SignatureV4Request& r) { r.headers[0].second = "h:2"; }},
        {"token", [](SignatureV4Request& r) { r.headers[2].second = "other"; }},
    };
    for (const auto& [what, change] : changes) {
        SignatureV4Request altered = request;
        change(altered);
        EXPECT_NE(recomputed(altered), authorization.signature) << what;
    }
}

// The derived key of the AWS documentation's example; a signature made with a
// kept key is the one made from the secret, and only for its own day.
TEST(SignatureV4, SignsWithTheKeyDerivedForTheDay) {
    const SignatureV4 iam("us-east-1", "iam");
    EXPECT_EQ(digest_utils::toHex(iam.signingKey(kExampleCredentials.secretAccessKey, "20150830")),
              "c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9");

    const SignatureV4 signer("us-east-1", "service");
    const std::vector<std::string> signedHeaders{"host", "x-amz-date"};
    SignatureV4Request request = exampleGet();
    request.headers.emplace_back("x-amz-date", kExampleDate);
    const std::string fromSecret =
        signer.signature(request, signedHeaders, kExampleCredentials.secretAccessKey, kExampleDate);
    EXPECT_EQ(signer.signatureWithKey(request, signedHeaders,
                                      signer.signingKey(kExampleCredentials.secretAccessKey, "20150830"),
                                      kExampleDate),
              fromSecret);
    EXPECT_NE(signer.signatureWithKey(request, signedHeaders,
                                      signer.signingKey(kExampleCredentials.secretAccessKey, "20150831"),
                                      kExampleDate),
              fromSecret);
}

TEST(SignatureV4, RefusesMalformedAuthorizationHeaders) {
    const std::vector<std::string> malformed{
        "",
        "AWS4-HMAC-SHA1 Credential=A/20260101/r/s/aws4_request, SignedHeaders=host, Signature=ab",
        "AWS4-HMAC-SHA256 Credential=A/20260101/r/s, SignedHeaders=host, Signature=ab",
        "AWS4-HMAC-SHA256 Credential=A/20260101/r/s/aws4_request, Signature=ab",
        "AWS4-HMAC-SHA256 Credential=A/20260101/r/s/aws4_request, SignedHeaders=host",
        "AWS4-HMAC-SHA256 Credential=/20260101/r/s/aws4_request, SignedHeaders=host, Signature=ab",
        "AWS4-HMAC-SHA256 garbage",
    };
    for (const auto& header : malformed)
        EXPECT_THROW(SignatureV4Authorization::parse(header), Exception) << header;
}
