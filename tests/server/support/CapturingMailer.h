#pragma once

#include "Mailer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace orvalo::test {

/// Keeps the codes mailed to each address instead of sending them.
class CapturingMailer : public Mailer {
public:
    void send(const std::string& to, const std::string&, const std::string& text) override {
        {
            const std::scoped_lock lock(_mutex);
            const std::size_t digits = text.find_first_of("0123456789");
            _codes[to] = digits == std::string::npos ? "" : text.substr(digits, 6);
        }
        _arrived.notify_all();
    }
    /// The code mailed to `to` since the last call (mail is sent on another
    /// thread, so this waits up to 10 s); empty when none came.
    std::string nextCodeFor(const std::string& to) {
        std::unique_lock lock(_mutex);
        _arrived.wait_for(lock, std::chrono::seconds(10), [&] { return _codes.count(to) > 0; });
        const auto found = _codes.find(to);
        if (found == _codes.end())
            return "";
        const std::string code = found->second;
        _codes.erase(found);
        return code;
    }

private:
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::map<std::string, std::string> _codes;
};

} // namespace orvalo::test
