#pragma once

#include "Mailer.h"

#include <map>
#include <mutex>

namespace orvalo::test {

/// Keeps the last code mailed to each address instead of sending it.
class CapturingMailer : public Mailer {
public:
    void send(const std::string& to, const std::string&, const std::string& text) override {
        const std::scoped_lock lock(_mutex);
        const std::size_t digits = text.find_first_of("0123456789");
        _codes[to] = digits == std::string::npos ? "" : text.substr(digits, 6);
    }
    std::string codeFor(const std::string& to) {
        const std::scoped_lock lock(_mutex);
        return _codes[to];
    }

private:
    std::mutex _mutex;
    std::map<std::string, std::string> _codes;
};

} // namespace orvalo::test
