#pragma once

#include "ServerClock.h"
#include "CodeMailThrottle.h"
#include "IdentitySettings.h"
#include "LessonModel/Json.h"
#include "Mailer.h"
#include "PasswordHasher.h"
#include "ServerKeys.h"
#include "SignInThrottle.h"
#include "TokenService.h"
#include "UserStore.h"

#include <memory>

namespace orvalo {

/// The user pool operations (SignUp, ConfirmSignUp, ResendConfirmationCode,
/// ForgotPassword, ConfirmForgotPassword, InitiateAuth, GetUser,
/// GlobalSignOut, ChangePassword, DeleteUser) on request and response objects shaped as the real
/// service's. Refusals are thrown as CognitoError. Answers never tell whether
/// an account exists, except SignUp's UsernameExistsException.
class UserPoolService {
public:
    struct Quotas {
        std::int64_t lessons = 100;
        std::int64_t generations = 10;
    };

    struct Throttles {
        SignInThrottle& signIn;
        CodeMailThrottle& codeMail;
    };

    /// `mailer` may be null: then codes cannot be sent, and without
    /// auto-confirm sign-up says that e-mail is not configured. Codes are
    /// stored as HMACs under a key derived from `keys`, never in clear.
    UserPoolService(const IdentitySettings& settings, const ServerKeys& keys, UserStore& users,
                    TokenService& tokens, Throttles throttles, std::shared_ptr<Mailer> mailer,
                    const ServerClock& clock, Quotas quotas);

    /// What is stored for a code: HMAC-SHA-256 of the account, purpose and
    /// code under the server's code key, in hex. Six digits hashed alone
    /// would be read back from a copy of the database in a million tries.
    std::string codeDigest(const std::string& userId, const std::string& purpose,
                           const std::string& code) const;

    /// Runs `operation` (the X-Amz-Target suffix); `address` is the client's, for throttling.
    /// Returns false when the operation is not one of the user pool's.
    bool handles(const std::string& operation) const;
    Json run(const std::string& operation, const Json& request, const std::string& address);

private:
    Json _signUp(const Json& request, const std::string& address);
    Json _confirmSignUp(const Json& request, const std::string& address);
    Json _resendConfirmationCode(const Json& request, const std::string& address);
    Json _forgotPassword(const Json& request, const std::string& address);
    Json _confirmForgotPassword(const Json& request, const std::string& address);
    Json _initiateAuth(const Json& request, const std::string& address);
    Json _getUser(const Json& request);
    Json _globalSignOut(const Json& request);
    Json _changePassword(const Json& request, const std::string& address);
    Json _deleteUser(const Json& request);

    void _checkClient(const Json& request) const;
    void _requireMailer() const;
    /// Counts a request for a code mailed to `email`; throws LimitExceededException over the limits.
    void _admitCodeMail(const std::string& email, const std::string& address);
    /// Sends a new code for `purpose` to the account; the delivery details to answer with.
    Json _sendCode(const UserRecord& user, const std::string& purpose);
    /// Checks a typed code against the account's pending one; throws on mismatch.
    void _checkCode(const std::optional<UserRecord>& user, const std::string& email, const std::string& code,
                    const std::string& purpose, const std::string& address);
    UserRecord _userOfAccessToken(const Json& request);

    const IdentitySettings& _settings;
    std::string _codeKey;
    UserStore& _users;
    TokenService& _tokens;
    SignInThrottle& _throttle;
    CodeMailThrottle& _codeMailThrottle;
    std::shared_ptr<Mailer> _mailer;
    const ServerClock& _clock;
    Quotas _quotas;
    PasswordHasher _hasher;
};

} // namespace orvalo
