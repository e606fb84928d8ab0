/*
 * Drives the server as a client would. Identity calls post JSON with an X-Amz-Target header to the
 * root path, and signed calls go through SignatureV4 under the stage path. signedInUser signs up
 * and then calls signIn. signIn chains three identity calls (password auth for tokens, GetId with
 * the id token as login, GetCredentialsForIdentity), each needing the previous one's output.
 * signedCall signs a request, lets the test tamper with it, then sends it.
 */
#include "ServerClient.h"

#include "OrvaloServer.h"
#include "time_format.h"

#include <gtest/gtest.h>

namespace orvalo::test {

HttpResult ServerClient::identity(const std::string& target, const Json& body) const {
    return _http.send("POST", "/",
                      {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", target}}, body.dump());
}

TestUser ServerClient::signedInUser(const std::string& email) const {
    const HttpResult signUp = identity(userPool("SignUp"), Json{{"ClientId", "orvalodesktop"},
                                                                {"Username", email},
                                                                {"Password", kPassword}});
    // EXPECT_EQ records the failure with the body but carries on, so signIn still runs.
    EXPECT_EQ(signUp.status, 200) << signUp.body;
    return signIn(email, kPassword);
}

TestUser ServerClient::signIn(const std::string& email, const std::string& password) const {
    TestUser user{email, password, {}, {}, {}, {}, {}};
    const HttpResult auth = identity(
        userPool("InitiateAuth"),
        Json{{"ClientId", "orvalodesktop"},
             {"AuthFlow", "USER_PASSWORD_AUTH"},
             {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}});
    EXPECT_EQ(auth.status, 200) << auth.body;
    // On failed auth the user keeps only email and password, with every token, id and credential
    // left empty.
    if (auth.status != 200)
        return user;
    const Json result = auth.json()["AuthenticationResult"];
    user.idToken = result["IdToken"];
    user.accessToken = result["AccessToken"];
    user.refreshToken = result["RefreshToken"];
    // The same login map, keyed by the user pool and holding the id token, goes to both
    // identity-pool calls.
    const Json logins{{"cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo", user.idToken}};
    const HttpResult id = identity(identityPool("GetId"),
                                   Json{{"IdentityPoolId", "eu-west-1:00000000-0000-0000-0000-000000000000"},
                                        {"Logins", logins}});
    EXPECT_EQ(id.status, 200) << id.body;
    user.identityId = id.json()["IdentityId"];
    const HttpResult credentials = identity(identityPool("GetCredentialsForIdentity"),
                                            Json{{"IdentityId", user.identityId}, {"Logins", logins}});
    EXPECT_EQ(credentials.status, 200) << credentials.body;
    const Json issued = credentials.json()["Credentials"];
    user.credentials = {issued["AccessKeyId"], issued["SecretKey"], issued["SessionToken"]};
    return user;
}

SignatureV4Request ServerClient::signedRequest(const TestUser& user, const Call& call) const {
    // The stage prefix is added before signing, so the signed path matches the one sent.
    SignatureV4Request request{call.method, std::string(OrvaloServer::kStagePath) + call.path, call.query,
                               {{"host", _http.host()}}, call.body};
    // The content type is added before sign(), so sign() sees it among the headers.
    if (!call.body.empty())
        request.headers.emplace_back("content-type", "text/plain; charset=utf-8");
    SignatureV4("eu-west-1", "execute-api")
        .sign(request, user.credentials, time_format::amzDate(_clock.now() + call.dateOffset));
    return request;
}

HttpResult ServerClient::signedCall(const TestUser& user, const Call& call) const {
    SignatureV4Request request = signedRequest(user, call);
    // tamper runs after signing, so any change it makes is not covered by the signature.
    if (call.tamper)
        call.tamper(request);
    return send(request);
}

HttpResult ServerClient::send(const SignatureV4Request& request) const {
    // The query is put back onto the path, and the headers, host and signature included, go out as
    // signed.
    return _http.send(request.method, request.path + (request.query.empty() ? "" : "?" + request.query),
                      request.headers, request.body);
}

} // namespace orvalo::test
