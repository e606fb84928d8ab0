#pragma once

#include <string>

namespace orvalo {

/// Sends one plain-text e-mail. Throws orvalo::Exception when it cannot.
class Mailer {
public:
    virtual ~Mailer() = default;
    virtual void send(const std::string& to, const std::string& subject, const std::string& text) = 0;
};

} // namespace orvalo
