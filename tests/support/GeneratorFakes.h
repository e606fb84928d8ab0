#pragma once

#include "Async/ChangeNotifier.h"
#include "Async/Sleep.h"
#include "Support/Exception.h"
#include "crudl/FileUploader.h"
#include "crudl/LessonGeneratorRepo.h"
#include "platform/PicturePicker.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvalo::test {

/// The backend's generation calls from a script. `calls` records "prepare <names>",
/// "start <generateId> <topic>" and "status"; `statusReplies` are given in order
/// (each either a status or a failure), the last one again when they run out.
class FakeGeneratorRepo : public LessonGeneratorRepo {
public:
    struct StatusReply {
        StatusReply(std::shared_ptr<GenerateLessonStatus> status, std::exception_ptr failure = nullptr,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0))
            : status(std::move(status)), failure(std::move(failure)), delay(delay) {}

        std::shared_ptr<GenerateLessonStatus> status;
        std::exception_ptr failure;
        /// How long the reply takes.
        std::chrono::milliseconds delay;
    };

    std::vector<std::string> calls;
    std::shared_ptr<GenerateLessonPrepareResponse> prepareReply = std::make_shared<GenerateLessonPrepareResponse>();
    std::exception_ptr prepareFailure;
    std::exception_ptr startFailure;
    std::deque<StatusReply> statusReplies;
    std::vector<GenerateLessonRequest> started;

    QCoro::Task<std::shared_ptr<GenerateLessonPrepareResponse>> prepare(GenerateLessonPrepareRequest request) override {
        std::string names;
        for (const std::string& name : request.filesToUpload)
            names += (names.empty() ? "" : ",") + name;
        calls.push_back("prepare [" + names + "]");
        if (prepareFailure)
            std::rethrow_exception(prepareFailure);
        // A copy: QCoro's return_value(U&&) moves even from an lvalue, which would empty the script.
        std::shared_ptr<GenerateLessonPrepareResponse> reply = prepareReply;
        co_return reply;
    }
    QCoro::Task<> start(GenerateLessonRequest request) override {
        calls.push_back("start " + request.generateId + " " + request.topic);
        started.push_back(request);
        if (startFailure)
            std::rethrow_exception(startFailure);
        co_return;
    }
    QCoro::Task<std::shared_ptr<GenerateLessonStatus>> status() override {
        calls.push_back("status");
        const StatusReply reply = statusReplies.size() > 1 ? takeFront() : statusReplies.front();
        if (reply.delay.count() > 0)
            co_await QCoro::sleepFor(reply.delay);
        if (reply.failure)
            std::rethrow_exception(reply.failure);
        co_return reply.status;
    }

private:
    StatusReply takeFront() {
        StatusReply front = statusReplies.front();
        statusReplies.pop_front();
        return front;
    }
};

/// Records each upload as "<url> <content type> <bytes>" and answers with `reply`, or fails, after `delay`.
class FakeUploader : public FileUploader {
public:
    std::vector<std::string> uploads;
    Reply reply{200, "{}"};
    std::string failure;
    std::chrono::milliseconds delay{0};

    QCoro::Task<Reply> put(QUrl url, QByteArray bytes, QByteArray contentType) override {
        uploads.push_back(url.toString().toStdString() + " " + contentType.toStdString() + " " +
                          std::to_string(bytes.size()));
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        if (!failure.empty())
            throw Exception(failure);
        co_return reply;
    }
};

/// Gives the next of `answers` (none: the user cancelled), or fails with `failure`.
class FakePicturePicker : public PicturePicker {
public:
    std::deque<std::optional<QString>> answers;
    std::string failure;

    QCoro::Task<std::optional<QString>> pick() override {
        if (!failure.empty())
            throw Exception(failure);
        std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return answer;
    }
};

/// A Sleep that records each wait asked for and ends them only when the test says so.
class ManualSleep {
public:
    std::vector<std::chrono::milliseconds> asked;

    /// Waits still pending end, so no coroutine is left waiting on a notifier that is gone.
    ~ManualSleep() { endAll(); }

    Sleep sleep() {
        return [this](std::chrono::milliseconds duration) -> QCoro::Task<> {
            asked.push_back(duration);
            const int mine = static_cast<int>(asked.size());
            std::function<bool()> ended = [this, mine] { return _ended >= mine; };
            co_await _notifier.waitUntil(std::move(ended));
        };
    }
    /// Ends every wait asked for so far.
    void endAll() {
        _ended = static_cast<int>(asked.size());
        _notifier.notify();
    }
    /// Waits asked for and not yet ended.
    int pending() const { return static_cast<int>(asked.size()) - _ended; }

private:
    ChangeNotifier _notifier;
    int _ended = 0;
};

} // namespace orvalo::test
