/*
 * Checks that the project's SignatureV4 signer produces the same request signatures as botocore
 * across percent-encoded paths and queries, repeated and empty query keys, bodies and content
 * types. Each case becomes a request through requestFor and is signed in-process with fixed
 * credentials and a fixed timestamp. All signed requests then go to a Python script as one JSON
 * array on stdin, and its stdout gives one signature per line in the same order. Each
 * Authorization signature is compared with its line, along with the session-token header and the
 * signed-header list.
 */
#include "Signing/SignatureV4.h"

#include "LessonModel/Json.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// One scenario; path and query are kept already percent-encoded, so both signers see identical
// bytes.
struct SigningCase {
    std::string method;
    std::string path;  ///< as sent on the wire
    std::string query; ///< as sent on the wire, without "?"
    std::string body;
    std::string contentType;
};

// Because a session token is present, signing must add x-amz-security-token, which the test later
// compares with this token unchanged.
const SignatureV4Credentials kCredentials{"ASIAEXAMPLEKEY", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
                                          "IQoJb3JpZ2luX2VjEXAMPLE//token+with/slashes=="};
// The one x-amz-date given to both our signer and the script, so the two signatures can match.
constexpr const char* kAmzDate = "20261216T071500Z";

// Builds the unsigned request, adding content-type only when the case has one; that is why the
// SignedHeaders check expects "content-type;" only for those cases.
SignatureV4Request requestFor(const SigningCase& signingCase) {
    SignatureV4Request request;
    request.method = signingCase.method;
    request.path = signingCase.path;
    request.query = signingCase.query;
    request.body = signingCase.body;
    request.headers = {{"host", "api.example.com:8443"}};
    if (!signingCase.contentType.empty())
        request.headers.emplace_back("content-type", signingCase.contentType);
    return request;
}

// Signatures botocore computes for the signed requests, in order.
std::vector<std::string> botocoreSignatures(const std::vector<SignatureV4Request>& signedRequests) {
    Json cases = Json::array();
    for (const auto& request : signedRequests) {
        Json headers = Json::object();
        // Every header left after signing goes to the script, including the ones signing added, so
        // both sides sign the same header set; our own authorization is left out.
        for (const auto& [name, value] : request.headers) {
            if (name != "authorization")
                headers[name] = value;
        }
        // The URL is rebuilt with the path and query untouched, and "?" is added only for a
        // non-empty query, so query-less cases carry no trailing "?".
        cases.push_back({{"method", request.method},
                         {"url", "https://api.example.com:8443" + request.path +
                                     (request.query.empty() ? "" : "?" + request.query)},
                         {"headers", headers},
                         {"body", request.body},
                         {"amzDate", kAmzDate},
                         {"region", "eu-west-1"},
                         {"service", "execute-api"},
                         {"accessKey", kCredentials.accessKeyId},
                         {"secretKey", kCredentials.secretAccessKey},
                         {"sessionToken", kCredentials.sessionToken}});
    }
    QProcess python;
    python.start("/usr/bin/python3", {QString(ORVALO_SOURCE_DIR) + "/tests/crudl/botocore_signature.py"});
    python.write(QByteArray::fromStdString(cases.dump()));
    // Closing stdin gives the script end-of-input; without it the script could not finish reading
    // and waitForFinished would run out its 60 s.
    python.closeWriteChannel();
    // EXPECT rather than ASSERT, because gtest ASSERTs need a void function; a short or missing
    // output is caught by the size ASSERT in the test.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::string> signatures;
    // Empty lines, such as after a trailing newline, are skipped so there is exactly one entry per
    // case.
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            signatures.push_back(line.toStdString());
    }
    return signatures;
}

} // namespace

TEST(SignatureV4, AgreesWithBotocore) {
    const std::vector<SigningCase> cases{
        {"GET", "/ov-main/lesson", "", "", ""},
        {"DELETE", "/ov-main/lesson", "id=abc%20%26%20d", "", ""},
        {"GET", "/ov-main/progress/list", "b=2&a=1&a=0&empty=", "", ""},
        {"GET", "/ov-main/search", "q=caf%C3%A9&x=%2F%3F%3D~%2A%20%2B", "", ""},
        {"GET", "/ov-main/lesson/caf%C3%A9%20%C5%81%C3%B3d%C5%BA", "", "", ""},
        {"GET", "/ov-main/it's/(a)/b!*", "", "", ""},
        {"POST", "/ov-main/lesson", "", R"({"title":"Café","questions":[]})", "text/plain; charset=utf-8"},
        {"PUT", "/ov-main/lesson", "", std::string(70000, 'x'), "text/plain; charset=utf-8"},
        {"POST", "/ov-main/generate/start", "", "", "application/json"},
    };
    // Region and service must equal the "region" and "service" sent to the script, or the scopes
    // differ.
    const SignatureV4 signer("eu-west-1", "execute-api");
    std::vector<SignatureV4Request> signedRequests;
    for (const auto& signingCase : cases) {
        auto request = requestFor(signingCase);
        signer.sign(request, kCredentials, kAmzDate);
        signedRequests.push_back(request);
    }
    const auto expected = botocoreSignatures(signedRequests);
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The header ends in "Signature=<hex>", and hex has no '=', so everything after the last
        // '=' is the signature.
        const std::string authorization = signedRequests[i].headerValue("authorization");
        EXPECT_EQ(authorization.substr(authorization.rfind('=') + 1), expected[i])
            << cases[i].method << " " << cases[i].path << "?" << cases[i].query;
        EXPECT_EQ(signedRequests[i].headerValue("x-amz-security-token"), kCredentials.sessionToken);
        // The search text ends with a comma, so no extra signed header may follow the token; for
        // the last case it is "SignedHeaders=content-type;host;x-amz-date;x-amz-security-token,".
        EXPECT_NE(authorization.find("SignedHeaders=" + std::string(cases[i].contentType.empty() ? "" : "content-type;") +
                                     "host;x-amz-date;x-amz-security-token,"),
                  std::string::npos)
            << authorization;
    }
}
