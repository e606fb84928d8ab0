#pragma once

#include "HttpServer.h"
#include "LessonModel/Json.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvalo::test {

/// An OpenAI-compatible chat-completions endpoint on 127.0.0.1, port 0, that
/// answers what the test tells it to and remembers every request.
class FakeChatModel {
public:
    /// Gives the reply to the `call`-th request (1-based) with that body.
    using Script = std::function<ApiResponse(const Json& request, int call)>;

    explicit FakeChatModel(Script script);
    ~FakeChatModel();

    /// The API base address, as ORVALO_LLM_URL takes it.
    std::string baseUrl() const;

    int calls() const;
    std::vector<Json> requests() const;
    std::vector<std::string> authorizations() const;
    /// How many requests asked for each topic, where every topic the test
    /// gave starts with `prefix` (the topic runs to the end of its line);
    /// requests without such a topic count under "".
    std::map<std::string, int> requestsPerTopic(const std::string& prefix) const;
    /// Blocks until `count` requests have arrived or `timeout` has passed.
    bool waitForCalls(int count, std::chrono::milliseconds timeout) const;

    /// A chat completion whose message is `content`.
    static ApiResponse completion(const std::string& content);
    /// The text of a lesson with `questions` questions of `answers` answers each.
    static std::string lessonText(const std::string& learningLang, const std::string& knownLang, int questions,
                                  int answers);
    /// The user's text of a request (the part with the author's wishes).
    static std::string userText(const Json& request);

private:
    Script _script;
    HttpServer _http;
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    std::vector<Json> _requests;
    std::vector<std::string> _authorizations;
};

} // namespace orvalo::test
