#pragma once

#include "Mailer.h"

#include <memory>

namespace orvalo {

/// Mail through an SMTP server with libcurl. The URL may carry credentials
/// (smtp://user:password@host:587 or smtps://...); they are never logged.
/// TLS is required (STARTTLS on smtp://): a server that does not offer it, or
/// a man in the middle who strips the offer, gets neither the password nor
/// the codes. Only a relay on the same machine may be spoken to in clear,
/// when the operator says so.
class SmtpMailer : public Mailer {
public:
    static constexpr const char* kUrlVariable = "ORVALO_SMTP_URL";
    static constexpr const char* kFromVariable = "ORVALO_SMTP_FROM";
    static constexpr const char* kAllowPlaintextVariable = "ORVALO_SMTP_ALLOW_PLAINTEXT";

    enum class Transport { RequireTls, AllowPlaintext };

    /// From ORVALO_SMTP_URL and ORVALO_SMTP_FROM (nothing unless both are
    /// set); plaintext only when ORVALO_SMTP_ALLOW_PLAINTEXT is "1".
    static std::unique_ptr<SmtpMailer> fromEnvironment();

    SmtpMailer(std::string url, std::string from, Transport transport = Transport::RequireTls);
    void send(const std::string& to, const std::string& subject, const std::string& text) override;

private:
    std::string _url;
    std::string _from;
    Transport _transport;
};

} // namespace orvalo
