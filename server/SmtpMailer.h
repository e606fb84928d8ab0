#pragma once

#include "Mailer.h"

#include <memory>

namespace orvalo {

/// Mail through an SMTP server with libcurl. The URL may carry credentials
/// (smtp://user:password@host:587 or smtps://...); they are never logged.
class SmtpMailer : public Mailer {
public:
    static constexpr const char* kUrlVariable = "ORVALO_SMTP_URL";
    static constexpr const char* kFromVariable = "ORVALO_SMTP_FROM";

    /// From ORVALO_SMTP_URL and ORVALO_SMTP_FROM; nothing unless both are set.
    static std::unique_ptr<SmtpMailer> fromEnvironment();

    SmtpMailer(std::string url, std::string from);
    void send(const std::string& to, const std::string& subject, const std::string& text) override;

private:
    std::string _url;
    std::string _from;
};

} // namespace orvalo
