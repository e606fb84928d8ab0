/*
 * Signs users in and out against a Cognito user pool, and turns a user-pool ID token into
 * temporary signing credentials from an identity pool. The session (access, ID and refresh tokens
 * with their expiry) and the credentials are cached in memory, and only the refresh token is
 * persisted in the secret store. `_validSession` refreshes the tokens when they are close to
 * expiry, and `credentials` depends on it, so a new session always discards credentials made from
 * the old ID token. Concurrent refreshes and credential fetches are each funnelled through one
 * shared run. An answer missing an expected field throws RestUnknownException naming the field.
 */
#include "CognitoIdentityClient.h"

#include "IdentityException.h"
#include "LessonModel/JsonText.h"
#include "Support/Log.h"
#include "crudl/RestErrors.h"

namespace orvalo {
namespace {

constexpr const char* kRefreshTokenKey = "refreshToken";
// Tokens and credentials are renewed this long before they expire.
constexpr qint64 kRenewBeforeExpirySeconds = 5 * 60;

// Returns the value of the first attribute with that name. Missing attributes, or a missing list,
// give an empty string.
std::string attribute(const Json& user, const std::string& name) {
    for (const auto& entry : user.value("UserAttributes", Json::array())) {
        if (entry.value("Name", std::string()) == name)
            return entry.value("Value", std::string());
    }
    return {};
}

RestUnknownException unexpectedAnswer(const char* key) {
    return RestUnknownException(std::string("Unexpected answer of the sign-in service: no ") + key);
}

const Json& objectAt(const Json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_object())
        throw unexpectedAnswer(key);
    return object[key];
}

std::string textAt(const Json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_string())
        throw unexpectedAnswer(key);
    return object[key].get<std::string>();
}

// The number is read as a double and truncated, so 3600.5 becomes 3600.
qint64 secondsAt(const Json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_number())
        throw unexpectedAnswer(key);
    return static_cast<qint64>(object[key].get<double>());
}

// The "sub" claim of a JSON web token; empty when the token has none. The
// token is not verified here: it names a folder of this user's, it grants nothing.
std::string subjectOf(const std::string& token) {
    // A JWT is header.claims.signature, so anything other than three dot-separated parts has no
    // subject.
    const QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
    if (parts.size() != 3)
        return {};
    // The claims use base64url without padding; any decoding error yields no subject instead of a
    // partial one.
    const auto claims = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding |
                                                                     QByteArray::OmitTrailingEquals |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!claims)
        return {};
    try {
        const QByteArray& text = claims.decoded;
        const Json parsed = parseJsonObjectText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        const auto subject = parsed.find("sub");
        return subject != parsed.end() && subject->is_string() ? subject->get<std::string>() : std::string();
    } catch (const Exception&) {
        return {};
    }
}

// Uses the same type name the service gives a refused token, so callers treat "no stored sign-in"
// and "token refused" alike.
IdentityException notSignedIn() { return IdentityException("NotAuthorizedException", "Not signed in."); }

} // namespace

CognitoIdentityClient::CognitoIdentityClient(IdentitySettings settings, QNetworkAccessManager& network,
                                             std::shared_ptr<SecretStore> secrets, const Clock& clock,
                                             std::chrono::milliseconds timeout)
    : _settings(std::move(settings)), _json(network, timeout), _secrets(std::move(secrets)), _clock(clock) {}

QCoro::Task<Json> CognitoIdentityClient::_userPool(const char* operation, Json body) {
    co_return co_await _json.call(_settings.userPoolEndpoint,
                                  std::string("AWSCognitoIdentityProviderService.") + operation,
                                  std::move(body));
}

QCoro::Task<Json> CognitoIdentityClient::_identityPool(const char* operation, Json body) {
    co_return co_await _json.call(_settings.identityPoolEndpoint,
                                  std::string("AWSCognitoIdentityService.") + operation, std::move(body));
}

// Fresh only when more than five minutes remain. For example, 301 seconds left is fresh, and 300
// or fewer triggers a renewal.
bool CognitoIdentityClient::_isFresh(const QDateTime& expiresAt) const {
    return _clock.now().secsTo(expiresAt) > kRenewBeforeExpirySeconds;
}

QCoro::Task<> CognitoIdentityClient::_startSession(Json result, std::string refreshToken) {
    const Json& tokens = objectAt(result, "AuthenticationResult");
    Session session;
    session.accessToken = textAt(tokens, "AccessToken");
    session.idToken = textAt(tokens, "IdToken");
    // A refresh answer may omit the refresh token, in which case the one used for the request is
    // kept.
    session.refreshToken = tokens.contains("RefreshToken") ? textAt(tokens, "RefreshToken") : refreshToken;
    // `ExpiresIn` is relative, so it is added to the clock's current time.
    session.expiresAt = _clock.now().addSecs(secondsAt(tokens, "ExpiresIn"));
    // The token is written to the secret store only when it differs from the one passed in. After
    // a refresh that returned no new token, nothing is written.
    const bool newRefreshToken = session.refreshToken != refreshToken;
    _session = session;
    // Cached credentials were obtained with the previous ID token, so they are dropped together
    // with it.
    _credentials.reset();
    if (newRefreshToken)
        co_await _secrets->write(kRefreshTokenKey, session.refreshToken);
}

QCoro::Task<CognitoIdentityClient::Session> CognitoIdentityClient::_validSession() {
    // Copies: QCoro 0.8 moves from an lvalue given to co_return.
    if (_session && _isFresh(_session->expiresAt))
        co_return Session(*_session);
    // One refresh for every request that finds the tokens expired meanwhile.
    std::function<QCoro::Task<Session>()> refresh = [this] { return _refreshSession(); };
    co_return co_await _refreshes.run(std::move(refresh));
}

QCoro::Task<CognitoIdentityClient::Session> CognitoIdentityClient::_refreshSession() {
    // The in-memory token is preferred; the secret store is consulted only when there is no
    // session yet, such as at start-up.
    std::string refreshToken = _session ? _session->refreshToken : std::string();
    if (refreshToken.empty())
        refreshToken = (co_await _secrets->read(kRefreshTokenKey)).value_or("");
    if (refreshToken.empty())
        throw notSignedIn();
    Json request{{"AuthFlow", "REFRESH_TOKEN_AUTH"},
                 {"ClientId", _settings.userPoolClientId},
                 {"AuthParameters", {{"REFRESH_TOKEN", refreshToken}}}};
    // The failure is held and handled after the try block, because C++ does not allow `co_await`
    // inside a catch handler and forgetting the session needs one.
    std::optional<IdentityException> refused;
    try {
        Json result = co_await _userPool("InitiateAuth", std::move(request));
        co_await _startSession(std::move(result), refreshToken);
    } catch (const IdentityException& failure) {
        refused = failure;
    }
    // Only a refused token ends the sign-in; a passing failure keeps it for the next try.
    if (refused && refused->type() == "NotAuthorizedException") {
        log("Stored sign-in no longer valid: " + refused->type());
        co_await _forgetSession();
    } else if (refused) {
        log("Refreshing the sign-in failed: " + refused->type());
    }
    if (refused)
        throw *refused;
    // On success `_startSession` has just set `_session`, so dereferencing it is valid here.
    co_return Session(*_session);
}

// The identity id is cleared too, so the next sign-in asks the identity pool afresh.
QCoro::Task<> CognitoIdentityClient::_forgetSession() {
    _session.reset();
    _credentials.reset();
    _identityId.clear();
    co_await _secrets->remove(kRefreshTokenKey);
}

// A refused or absent sign-in gives false. Any other identity failure, such as a network problem,
// is rethrown, so it is never mistaken for being signed out.
QCoro::Task<bool> CognitoIdentityClient::isSignedIn() {
    std::optional<IdentityException> refused;
    try {
        co_await _validSession();
    } catch (const IdentityException& failure) {
        refused = failure;
    }
    if (refused && refused->type() != "NotAuthorizedException")
        throw *refused;
    co_return !refused;
}

QCoro::Task<AuthUser> CognitoIdentityClient::currentUser() {
    const Session session = co_await _validSession();
    Json request{{"AccessToken", session.accessToken}};
    const Json user = co_await _userPool("GetUser", std::move(request));
    AuthUser current;
    current.userId = attribute(user, "sub");
    current.signInDetails.authFlowType = std::string("USER_PASSWORD_AUTH");
    current.signInDetails.loginId = attribute(user, "email");
    // The user name falls back to the email attribute when the answer has none.
    current.username = user.value("Username", current.signInDetails.loginId);
    co_return current;
}

// Reads only the cached ID token, with no request and no refresh. With pool id "p" and subject "s"
// the result is "p/s"; without a session or subject it is empty.
std::string CognitoIdentityClient::signedInAccount() const {
    const std::string subject = _session ? subjectOf(_session->idToken) : std::string();
    return subject.empty() ? std::string() : _settings.userPoolId + "/" + subject;
}

QCoro::Task<> CognitoIdentityClient::signIn(std::string email, std::string password) {
    Json request{{"AuthFlow", "USER_PASSWORD_AUTH"}, {"ClientId", _settings.userPoolClientId}, {"AuthParameters", {{"USERNAME", email}, {"PASSWORD", password}}}};
    Json result = co_await _userPool("InitiateAuth", std::move(request));
    // An answer carrying a challenge instead of tokens fails with the challenge name as its type,
    // or "UnsupportedChallenge" when the name is missing.
    if (!result.contains("AuthenticationResult"))
        throw IdentityException(result.value("ChallengeName", std::string("UnsupportedChallenge")),
                                "This sign-in needs a step the app does not support.");
    _identityId.clear();
    // An empty previous refresh token makes any returned refresh token count as new, so it is
    // stored.
    co_await _startSession(std::move(result), {});
    log("Signed in");
}

QCoro::Task<bool> CognitoIdentityClient::signUp(std::string email, std::string password) {
    // The email serves both as the user name and as the "email" attribute.
    Json request{{"ClientId", _settings.userPoolClientId}, {"Username", email}, {"Password", password}, {"UserAttributes", Json::array({{{"Name", "email"}, {"Value", email}}})}};
    const Json result = co_await _userPool("SignUp", std::move(request));
    co_return result.value("UserConfirmed", false);
}

QCoro::Task<> CognitoIdentityClient::confirmSignUp(std::string email, std::string code) {
    Json request{{"ClientId", _settings.userPoolClientId}, {"Username", email}, {"ConfirmationCode", code}};
    co_await _userPool("ConfirmSignUp", std::move(request));
}

QCoro::Task<> CognitoIdentityClient::resendSignUpCode(std::string email) {
    Json request{{"ClientId", _settings.userPoolClientId}, {"Username", email}};
    co_await _userPool("ResendConfirmationCode", std::move(request));
}

QCoro::Task<> CognitoIdentityClient::resetPassword(std::string email) {
    Json request{{"ClientId", _settings.userPoolClientId}, {"Username", email}};
    co_await _userPool("ForgotPassword", std::move(request));
}

QCoro::Task<> CognitoIdentityClient::confirmResetPassword(std::string email, std::string newPassword,
                                                          std::string code) {
    Json request{{"ClientId", _settings.userPoolClientId}, {"Username", email}, {"ConfirmationCode", code}, {"Password", newPassword}};
    co_await _userPool("ConfirmForgotPassword", std::move(request));
}

QCoro::Task<SignOutResult> CognitoIdentityClient::signOut() {
    // Completion is assumed when there is no session to revoke. The local session is forgotten in
    // every case below, even when the global sign-out fails.
    SignOutResult result{true, {}};
    if (_session) {
        try {
            Json request{{"AccessToken", _session->accessToken}};
            co_await _userPool("GlobalSignOut", std::move(request));
        } catch (const Exception& failure) {
            result = {false, failure.message()};
        }
    }
    co_await _forgetSession();
    log(result.completed ? "Signed out" : "Sign-out failed: " + result.message);
    co_return result;
}

QCoro::Task<> CognitoIdentityClient::changePassword(std::string oldPassword, std::string newPassword) {
    // The session is validated first, so an expired access token is renewed before it is sent.
    const Session session = co_await _validSession();
    Json request{{"AccessToken", session.accessToken}, {"PreviousPassword", oldPassword}, {"ProposedPassword", newPassword}};
    co_await _userPool("ChangePassword", std::move(request));
    log("Password changed");
}

QCoro::Task<> CognitoIdentityClient::deleteUser() {
    const Session session = co_await _validSession();
    Json request{{"AccessToken", session.accessToken}};
    co_await _userPool("DeleteUser", std::move(request));
    // The local session is forgotten only after the service accepted the deletion; a failed
    // deletion leaves the user signed in.
    co_await _forgetSession();
    log("Account deleted");
}

QCoro::Task<SignatureV4Credentials> CognitoIdentityClient::credentials() {
    // The session is validated before the cache is checked, because a refresh inside
    // `_validSession` discards the credentials made from the old ID token.
    const Session session = co_await _validSession();
    if (_credentials && _isFresh(_credentialsExpireAt))
        co_return SignatureV4Credentials(*_credentials);
    // The ID token is captured by value, so the shared fetch uses the token current when it
    // started.
    std::function<QCoro::Task<SignatureV4Credentials>()> fetch = [this, idToken = session.idToken] {
        return _fetchCredentials(idToken);
    };
    co_return co_await _credentialFetches.run(std::move(fetch));
}

QCoro::Task<SignatureV4Credentials> CognitoIdentityClient::_fetchCredentials(std::string idToken) {
    // The identity pool takes the ID token under the provider key derived from the user-pool
    // settings.
    const Json logins = {{_settings.loginProvider(), idToken}};
    // The identity id is fetched once per sign-in and reused for later credential requests.
    if (_identityId.empty()) {
        Json request{{"IdentityPoolId", _settings.identityPoolId}, {"Logins", logins}};
        const Json identity = co_await _identityPool("GetId", std::move(request));
        _identityId = textAt(identity, "IdentityId");
    }
    Json request{{"IdentityId", _identityId}, {"Logins", logins}};
    const Json answer = co_await _identityPool("GetCredentialsForIdentity", std::move(request));
    const Json& issued = objectAt(answer, "Credentials");
    _credentials = SignatureV4Credentials{textAt(issued, "AccessKeyId"), textAt(issued, "SecretKey"),
                                          textAt(issued, "SessionToken")};
    // Unlike `ExpiresIn`, `Expiration` is read as seconds since the epoch.
    _credentialsExpireAt = QDateTime::fromSecsSinceEpoch(secondsAt(issued, "Expiration"));
    co_return SignatureV4Credentials(*_credentials);
}

} // namespace orvalo
