#pragma once

#include "Mailer.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace orvalo {

/// Hands mail to another Mailer on its own thread, so no request waits for a
/// mail server (which may take up to its timeout). `send` only queues; a
/// delivery that fails is logged. Throws orvalo::Exception when `kMaxQueued`
/// mails are already waiting. Mail still queued when it is destroyed is
/// dropped (and counted in the log); the one being sent is finished.
class MailQueue : public Mailer {
public:
    static constexpr std::size_t kMaxQueued = 1000;

    explicit MailQueue(std::shared_ptr<Mailer> mailer);
    ~MailQueue() override;

    void send(const std::string& to, const std::string& subject, const std::string& text) override;

private:
    struct Mail {
        std::string to;
        std::string subject;
        std::string text;
    };
    void _deliver();

    std::shared_ptr<Mailer> _mailer;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Mail> _queued;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace orvalo
