/*
 * Queues mails in memory and delivers them one at a time on a worker thread started in the
 * constructor. send, the destructor and that thread share a mutex-guarded deque and a condition
 * variable.
 */
#include "MailQueue.h"

#include "ServerLog.h"
#include "Support/Exception.h"

namespace orvalo {

MailQueue::MailQueue(std::shared_ptr<Mailer> mailer)
    : _mailer(std::move(mailer)), _thread([this] { _deliver(); }) {}

MailQueue::~MailQueue() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
        if (!_queued.empty())
            server_log::warning("event=mail_dropped count=" + std::to_string(_queued.size()) +
                                " reason=stopping");
        _queued.clear();
    }
    _changed.notify_all();
    _thread.join();
}

void MailQueue::send(const std::string& to, const std::string& subject, const std::string& text) {
    {
        const std::scoped_lock lock(_mutex);
        if (_queued.size() >= kMaxQueued)
            throw Exception("too many mails are waiting to be sent");
        _queued.push_back({to, subject, text});
    }
    _changed.notify_one();
}

void MailQueue::_deliver() {
    std::unique_lock lock(_mutex);
    while (true) {
        // Wakes only for stop or work. Stop wins even over queued mail, which the destructor has
        // already cleared.
        _changed.wait(lock, [this] { return _stopping || !_queued.empty(); });
        if (_stopping)
            return;
        const Mail mail = std::move(_queued.front());
        _queued.pop_front();
        // The lock is released during delivery so that send does not wait on a slow mail server.
        lock.unlock();
        try {
            _mailer->send(mail.to, mail.subject, mail.text);
        } catch (const std::exception& failure) {
            server_log::error("event=mail_failed reason=\"" + describeFailure(failure) + "\"");
        }
        lock.lock();
    }
}

} // namespace orvalo
