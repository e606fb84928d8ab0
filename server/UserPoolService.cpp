/*
 * Carries out the user pool operations on request objects and throws CognitoError for every
 * refusal. run dispatches by operation name. The sign-up, code and sign-in handlers check the
 * ClientId, normalise the e-mail and consult the sign-in or code-mail throttle before comparing
 * secrets or mailing. Only then do they use UserStore, TokenService or the mailer. Codes are six
 * random digits stored as an HMAC bound to account and purpose, with an expiry, and one checker
 * serves both sign-up confirmation and password reset. Operations on a signed-in account take an
 * access token instead of a ClientId.
 */
#include "UserPoolService.h"

#include "Support/digest_utils.h"
#include "CognitoError.h"
#include "CognitoRequest.h"
#include "PasswordPolicy.h"
#include "ServerLog.h"
#include "crypto_utils.h"
#include "email_address.h"
#include "time_format.h"

#include <algorithm>
#include <cctype>

namespace orvalo {
namespace {

// A sign-up code lives a day and a reset code an hour; _sendCode picks the lifetime by purpose.
constexpr std::int64_t kSignUpCodeSeconds = 24 * 3600;
constexpr std::int64_t kResetCodeSeconds = 3600;
constexpr std::size_t kMaxEmailLength = 254;

// Thrown by value from several places; an unknown account and a wrong password get the same
// message, so the answer does not reveal which one it was.
const CognitoError kWrongPassword{"NotAuthorizedException", "Incorrect username or password."};
const CognitoError kCodeMismatch{"CodeMismatchException", "Invalid verification code provided, please try again."};
const CognitoError kAttemptLimit{"LimitExceededException", "Attempt limit exceeded, please try after some time."};

std::string normalisedEmail(const std::string& text) {
    const std::string email = email_address::lowerCased(text);
    const std::size_t at = email.find('@');
    const bool wellFormed = at != std::string::npos && at > 0 && email.find('@', at + 1) == std::string::npos &&
                            email.find('.', at) != std::string::npos && email.back() != '.' &&
                            std::none_of(email.begin(), email.end(), [](unsigned char c) {
                                return c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';';
                            });
    if (!wellFormed)
        throw CognitoError("InvalidParameterException", "Username should be an email.");
    return email;
}

// "a***@e***" as the real service shows where a code went.
std::string maskedEmail(const std::string& email) {
    const std::size_t at = email.find('@');
    return email.substr(0, 1) + "***@" + email.substr(at + 1, 1) + "***";
}

Json deliveryDetails(const std::string& email) {
    return Json{{"Destination", maskedEmail(email)}, {"DeliveryMedium", "EMAIL"}, {"AttributeName", "email"}};
}

void checkPassword(const std::string& password) {
    if (const auto problem = PasswordPolicy::violation(password))
        throw CognitoError("InvalidPasswordException", *problem);
}

} // namespace

UserPoolService::UserPoolService(const IdentitySettings& settings, const ServerKeys& keys,
                                 UserStore& users, TokenService& tokens, Throttles throttles,
                                 std::shared_ptr<Mailer> mailer, const ServerClock& clock, Quotas quotas)
    : _settings(settings), _codeKey(keys.derive("verification codes")), _users(users),
      _tokens(tokens), _throttle(throttles.signIn), _codeMailThrottle(throttles.codeMail),
      _mailer(std::move(mailer)), _clock(clock), _quotas(quotas) {}

// The newline separators keep account, purpose and code from running into one another, so a code
// for one purpose never digests like one for the other.
std::string UserPoolService::codeDigest(const std::string& userId, const std::string& purpose,
                                        const std::string& code) const {
    return digest_utils::toHex(
        digest_utils::hmacSha256(_codeKey, userId + "\n" + purpose + "\n" + code));
}

bool UserPoolService::handles(const std::string& operation) const {
    // Must list exactly the names run dispatches; a name here that run lacks would end in
    // UnknownOperationException.
    static const std::vector<std::string> operations{
        "SignUp",         "ConfirmSignUp", "ResendConfirmationCode", "ForgotPassword", "ConfirmForgotPassword",
        "InitiateAuth",   "GetUser",       "GlobalSignOut",          "ChangePassword", "DeleteUser"};
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

Json UserPoolService::run(const std::string& operation, const Json& request, const std::string& address) {
    if (operation == "SignUp")
        return _signUp(request, address);
    if (operation == "ConfirmSignUp")
        return _confirmSignUp(request, address);
    if (operation == "ResendConfirmationCode")
        return _resendConfirmationCode(request, address);
    if (operation == "ForgotPassword")
        return _forgotPassword(request, address);
    if (operation == "ConfirmForgotPassword")
        return _confirmForgotPassword(request, address);
    if (operation == "InitiateAuth")
        return _initiateAuth(request, address);
    if (operation == "GetUser")
        return _getUser(request);
    if (operation == "GlobalSignOut")
        return _globalSignOut(request);
    if (operation == "ChangePassword")
        return _changePassword(request, address);
    if (operation == "DeleteUser")
        return _deleteUser(request);
    throw CognitoError("UnknownOperationException", "Unknown operation " + operation);
}

// Read with a 128-character limit; any value other than the configured client id is refused.
void UserPoolService::_checkClient(const Json& request) const {
    const std::string clientId = CognitoRequest(request).text("ClientId", 128);
    if (clientId != _settings.clientId)
        throw CognitoError("ResourceNotFoundException", "User pool client " + clientId + " does not exist.");
}

void UserPoolService::_requireMailer() const {
    if (!_mailer)
        throw CognitoError("CodeDeliveryFailureException",
                           "E-mail is not configured on this server: set ORVALO_SMTP_URL and ORVALO_SMTP_FROM, "
                           "or start it with --auto-confirm for use on one machine.");
}

// A refusal is logged with the throttle's reason and the client address but answered with the
// generic attempt-limit error.
void UserPoolService::_admitCodeMail(const std::string& email, const std::string& address) {
    const CodeMailThrottle::Verdict verdict = _codeMailThrottle.admit(email, address);
    if (verdict == CodeMailThrottle::Verdict::Allowed)
        return;
    server_log::warning("event=code_mail_refused reason=" + std::string(CodeMailThrottle::toString(verdict)) +
                        " address=" + address);
    throw kAttemptLimit;
}

// Order matters: a malformed e-mail or weak password is refused before a code-mail slot is spent.
// The mail throttle then counts before the account is created, so an address that already has an
// account still uses up a slot.
Json UserPoolService::_signUp(const Json& request, const std::string& address) {
    _checkClient(request);
    const CognitoRequest fields(request);
    const std::string email = normalisedEmail(fields.text("Username", kMaxEmailLength));
    const std::string password = fields.text("Password", PasswordPolicy::kMaxLength);
    checkPassword(password);
    // With autoConfirm no code is mailed, so neither a mailer nor the mail throttle is needed and
    // the account starts confirmed.
    if (!_settings.autoConfirm) {
        _requireMailer();
        _admitCodeMail(email, address);
    }
    UserRecord user;
    user.id = crypto_utils::randomUuid();
    user.email = email;
    user.passwordHash = _hasher.hash(password);
    user.confirmed = _settings.autoConfirm;
    user.lessonQuota = _quotas.lessons;
    user.generationQuota = _quotas.generations;
    user.createdAt = time_format::isoUtc(_clock.now());
    // A false from create means the e-mail is taken; the throw comes before any code is sent.
    if (!_users.create(user))
        throw CognitoError("UsernameExistsException", "An account with the given email already exists.");
    server_log::info("event=sign_up user=" + user.id +
                     " confirmed=" + (user.confirmed ? "true" : "false"));
    Json response{{"UserConfirmed", user.confirmed}, {"UserSub", user.id}};
    if (!user.confirmed)
        response["CodeDeliveryDetails"] = _sendCode(user, "signup");
    return response;
}

Json UserPoolService::_sendCode(const UserRecord& user, const std::string& purpose) {
    // Callers must have passed _requireMailer, since _mailer is dereferenced below. The digest is
    // stored before mailing, so if sending throws it stays stored while the caller is told
    // delivery failed.
    const std::string code = crypto_utils::randomDigits(6);
    const std::int64_t lifetime = purpose == "signup" ? kSignUpCodeSeconds : kResetCodeSeconds;
    _users.setCode(user.id, codeDigest(user.id, purpose, code), purpose,
                   _clock.nowSeconds() + lifetime);
    const std::string subject =
        purpose == "signup" ? "Your Orvalo verification code" : "Your Orvalo password reset code";
    try {
        _mailer->send(user.email, subject, "Your code is " + code + "\n");
    } catch (const std::exception& failure) {
        server_log::error("event=mail_failed user=" + user.id + " reason=\"" +
                          describeFailure(failure) + "\"");
        throw CognitoError("CodeDeliveryFailureException", "The code could not be sent; try again later.");
    }
    server_log::info("event=code_sent user=" + user.id + " purpose=" + purpose);
    return deliveryDetails(user.email);
}

void UserPoolService::_checkCode(const std::optional<UserRecord>& user, const std::string& email,
                                 const std::string& code, const std::string& purpose, const std::string& address) {
    // The throttle is consulted before the code is compared, so a locked e-mail or address gets
    // the attempt-limit error even with the right code.
    if (_throttle.check(email, address) != SignInThrottle::Verdict::Allowed)
        throw kAttemptLimit;
    // An unknown account, a pending code of the other purpose and a wrong code all give the same
    // mismatch, and each counts as a failure; the digests are compared in constant time.
    const bool matches =
        user && user->codeHash && user->codePurpose == purpose &&
        crypto_utils::constantTimeEquals(*user->codeHash, codeDigest(user->id, purpose, code));
    if (!matches) {
        _throttle.recordFailure(email, address);
        throw kCodeMismatch;
    }
    // Expiry is judged only after a match, so an expired code is reported as expired, not as a
    // mismatch, and is not counted as a failure.
    if (user->codeExpiresAt <= _clock.nowSeconds())
        throw CognitoError("ExpiredCodeException", "Invalid code provided, please request a code again.");
}

Json UserPoolService::_confirmSignUp(const Json& request, const std::string& address) {
    _checkClient(request);
    const CognitoRequest fields(request);
    const std::string email = normalisedEmail(fields.text("Username", kMaxEmailLength));
    const std::string code = fields.text("ConfirmationCode", 16);
    const auto user = _users.findByEmail(email);
    // _checkCode throws unless user holds a value, so user is set past this call.
    _checkCode(user, email, code, "signup", address);
    _users.setConfirmed(user->id);
    _throttle.recordSuccess(email);
    server_log::info("event=confirmed user=" + user->id);
    return Json::object();
}

Json UserPoolService::_resendConfirmationCode(const Json& request, const std::string& address) {
    _checkClient(request);
    const std::string email = normalisedEmail(CognitoRequest(request).text("Username", kMaxEmailLength));
    _requireMailer();
    _admitCodeMail(email, address);
    // The same masked details come back whether or not an unconfirmed account exists, so the
    // answer does not reveal the account; the mail slot is spent either way.
    if (const auto user = _users.findByEmail(email); user && !user->confirmed)
        return Json{{"CodeDeliveryDetails", _sendCode(*user, "signup")}};
    return Json{{"CodeDeliveryDetails", deliveryDetails(email)}};
}

Json UserPoolService::_forgotPassword(const Json& request, const std::string& address) {
    _checkClient(request);
    const std::string email = normalisedEmail(CognitoRequest(request).text("Username", kMaxEmailLength));
    _requireMailer();
    _admitCodeMail(email, address);
    // Only confirmed accounts get a reset code; others get the same answer with no mail sent.
    if (const auto user = _users.findByEmail(email); user && user->confirmed)
        return Json{{"CodeDeliveryDetails", _sendCode(*user, "reset")}};
    return Json{{"CodeDeliveryDetails", deliveryDetails(email)}};
}

Json UserPoolService::_confirmForgotPassword(const Json& request, const std::string& address) {
    _checkClient(request);
    const CognitoRequest fields(request);
    const std::string email = normalisedEmail(fields.text("Username", kMaxEmailLength));
    const std::string code = fields.text("ConfirmationCode", 16);
    const std::string password = fields.text("Password", PasswordPolicy::kMaxLength);
    // The new password is checked before the code, so a weak password does not use up a code
    // attempt.
    checkPassword(password);
    const auto user = _users.findByEmail(email);
    _checkCode(user, email, code, "reset", address);
    _users.resetPassword(user->id, _hasher.hash(password));
    _throttle.recordSuccess(email);
    server_log::info("event=password_reset user=" + user->id);
    return Json::object();
}

Json UserPoolService::_initiateAuth(const Json& request, const std::string& address) {
    _checkClient(request);
    const CognitoRequest fields(request);
    const std::string flow = fields.text("AuthFlow", 64);
    const CognitoRequest parameters(fields.object("AuthParameters"));
    // Refresh-token sign-in skips the throttle and issues fresh access and id tokens but no new
    // refresh token, so the client keeps the one it sent.
    if (flow == "REFRESH_TOKEN_AUTH" || flow == "REFRESH_TOKEN") {
        const auto user = _tokens.userOfRefreshToken(parameters.text("REFRESH_TOKEN", 4096));
        if (!user)
            throw CognitoError("NotAuthorizedException", "Invalid Refresh Token");
        return Json{{"ChallengeParameters", Json::object()},
                    {"AuthenticationResult", _tokens.authenticationResult(*user, false)}};
    }
    if (flow != "USER_PASSWORD_AUTH")
        throw CognitoError("InvalidParameterException", "Initiate Auth method not supported.");
    const std::string email = normalisedEmail(parameters.text("USERNAME", kMaxEmailLength));
    const std::string password = parameters.text("PASSWORD", PasswordPolicy::kMaxLength);
    // An address lock answers TooManyRequestsException; an account lock answers
    // NotAuthorizedException like a wrong password, but with its own message.
    switch (_throttle.check(email, address)) {
    case SignInThrottle::Verdict::AddressLocked:
        server_log::warning("event=sign_in_refused reason=address_throttled address=" + address);
        throw CognitoError("TooManyRequestsException", "Too many failed attempts; try again later.");
    case SignInThrottle::Verdict::AccountLocked:
        server_log::warning("event=sign_in_refused reason=account_throttled address=" + address);
        throw CognitoError("NotAuthorizedException", "Password attempts exceeded");
    case SignInThrottle::Verdict::Allowed:
        break;
    }
    const auto user = _users.findByEmail(email);
    // The unknown-account branch still passes the password to verifyNothing before yielding false,
    // so both branches go through the hasher.
    const bool correct = user ? _hasher.verify(user->passwordHash, password) : (_hasher.verifyNothing(password), false);
    if (!correct) {
        _throttle.recordFailure(email, address);
        server_log::warning("event=sign_in_refused reason=wrong_password address=" + address);
        throw kWrongPassword;
    }
    // Checked after the password, so only a caller who knows the password learns the account is
    // unconfirmed, and no throttle success is recorded for it.
    if (!user->confirmed)
        throw CognitoError("UserNotConfirmedException", "User is not confirmed.");
    _throttle.recordSuccess(email);
    server_log::info("event=signed_in user=" + user->id);
    return Json{{"ChallengeParameters", Json::object()},
                {"AuthenticationResult", _tokens.authenticationResult(*user, true)}};
}

// Shared by the four operations on a signed-in account, none of which take a ClientId.
UserRecord UserPoolService::_userOfAccessToken(const Json& request) {
    const auto user = _tokens.userOfAccessToken(CognitoRequest(request).text("AccessToken", 8192));
    if (!user)
        throw CognitoError("NotAuthorizedException", "Invalid Access Token");
    return *user;
}

Json UserPoolService::_getUser(const Json& request) {
    const UserRecord user = _userOfAccessToken(request);
    return Json{{"Username", user.id},
                {"UserAttributes", Json::array({Json{{"Name", "sub"}, {"Value", user.id}},
                                                Json{{"Name", "email_verified"},
                                                     {"Value", user.confirmed ? "true" : "false"}},
                                                Json{{"Name", "email"}, {"Value", user.email}}})}};
}

Json UserPoolService::_globalSignOut(const Json& request) {
    const UserRecord user = _userOfAccessToken(request);
    _tokens.revokeAll(user);
    server_log::info("event=signed_out user=" + user.id);
    return Json::object();
}

Json UserPoolService::_changePassword(const Json& request, const std::string& address) {
    const UserRecord user = _userOfAccessToken(request);
    const CognitoRequest fields(request);
    const std::string previous = fields.text("PreviousPassword", PasswordPolicy::kMaxLength);
    const std::string proposed = fields.text("ProposedPassword", PasswordPolicy::kMaxLength);
    // A valid access token is not enough on its own: the previous password is still required and
    // throttled against the account's e-mail and the client address.
    if (_throttle.check(user.email, address) != SignInThrottle::Verdict::Allowed)
        throw kAttemptLimit;
    if (!_hasher.verify(user.passwordHash, previous)) {
        _throttle.recordFailure(user.email, address);
        server_log::warning("event=password_change_refused reason=wrong_password user=" + user.id);
        throw kWrongPassword;
    }
    // The proposed password is judged only after the old one is verified.
    checkPassword(proposed);
    _users.setPassword(user.id, _hasher.hash(proposed));
    _throttle.recordSuccess(user.email);
    server_log::info("event=password_changed user=" + user.id);
    return Json::object();
}

// Needs only a valid access token, no password.
Json UserPoolService::_deleteUser(const Json& request) {
    const UserRecord user = _userOfAccessToken(request);
    _users.remove(user.id);
    server_log::info("event=account_deleted user=" + user.id);
    return Json::object();
}

} // namespace orvalo
