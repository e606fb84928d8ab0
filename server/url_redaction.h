#pragma once

#include <string>

/// URLs made fit for log lines.
namespace orvalo::url_redaction {

/// `url` with every secret replaced by "***": the password of
/// "scheme://user:password@host", and the value of each query or
/// connection-string parameter whose name suggests a secret (password,
/// passwd, pwd, secret, token, key, signature, sig, auth, credential, in any
/// case and as part of a longer name, e.g. "api_key", "sslpassword").
std::string redacted(const std::string& url);

} // namespace orvalo::url_redaction
