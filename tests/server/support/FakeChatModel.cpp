/*
 * Serves a scripted chat-completions endpoint over a local HttpServer and records every request
 * for the test to inspect. The constructor registers the single POST route and starts the server.
 * Each request is parsed and stored with its authorization header under _mutex, counted, and then
 * answered by the test's Script outside the lock. calls(), requests() and authorizations() copy
 * the records under the same mutex. waitForCalls() sleeps on _arrived, which the route signals
 * after each store. The static helpers build replies and lesson JSON, and pull the user's text
 * back out of a request.
 */
#include "FakeChatModel.h"

#include "LessonModel/JsonText.h"

namespace orvalo::test {

FakeChatModel::FakeChatModel(Script script)
    : _script(std::move(script)),
      _http(
          HttpServer::Settings{.port = 0, .maxBodyBytes = 16 * 1024 * 1024, .trustedProxies = {}}) {
    _http.route("POST", "/v1/chat/completions", [this](const ApiRequest& request) {
        const Json body = parseJsonObjectText(request.http.body);
        int call = 0;
        {
            const std::lock_guard<std::mutex> lock(_mutex);
            _requests.push_back(body);
            _authorizations.push_back(request.http.headerValue("authorization"));
            // The number is taken inside the lock, so concurrent requests each get a distinct
            // 1-based count; the third stored request passes call 3 to the script.
            call = static_cast<int>(_requests.size());
        }
        _arrived.notify_all();
        // The script runs after unlocking, so a slow script does not hold up the recording of
        // other requests or waiters in waitForCalls().
        return _script(body, call);
    });
    _http.start();
}

FakeChatModel::~FakeChatModel() { _http.stop(); }

std::string FakeChatModel::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_http.port()) + "/v1"; }

int FakeChatModel::calls() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_requests.size());
}

std::vector<Json> FakeChatModel::requests() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::vector<std::string> FakeChatModel::authorizations() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _authorizations;
}

std::map<std::string, int> FakeChatModel::requestsPerTopic(const std::string& prefix) const {
    std::map<std::string, int> counts;
    for (const Json& request : requests()) {
        const std::string text = userText(request);
        const std::size_t at = text.find(prefix);
        // The topic runs from the prefix to the next newline. When there is none, find gives npos
        // and substr takes the rest of the text. For "Topic: fruit\nmore" with prefix "Topic:" the
        // key is "Topic: fruit".
        ++counts[at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at)];
    }
    return counts;
}

bool FakeChatModel::waitForCalls(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _arrived.wait_for(lock, timeout, [&] { return static_cast<int>(_requests.size()) >= count; });
}

ApiResponse FakeChatModel::completion(const std::string& content) {
    return ApiResponse::json(
        200, Json{{"id", "chatcmpl-test"},
                  {"object", "chat.completion"},
                  {"choices", Json::array({Json{{"index", 0},
                                                {"message", Json{{"role", "assistant"}, {"content", content}}},
                                                {"finish_reason", "stop"}}})}});
}

std::string FakeChatModel::lessonText(const std::string& learningLang, const std::string& knownLang, int questions,
                                      int answers) {
    Json lesson{{"title", "Generated"}, {"description", "Made for a test"}, {"learningLang", learningLang},
                {"knownLang", knownLang}, {"questions", Json::array()}};
    for (int q = 1; q <= questions; ++q) {
        Json question{{"ask", Json{{"learningLang", "Pregunta " + std::to_string(q)},
                                   {"knownLang", "Question " + std::to_string(q)}}},
                      {"answers", Json::array()}};
        for (int a = 1; a <= answers; ++a)
            question["answers"].push_back(Json{{"learningLang", Json::array({"Respuesta número " + std::to_string(a)})},
                                               {"knownLang", "Answer number " + std::to_string(a)}});
        lesson["questions"].push_back(question);
    }
    return lesson.dump();
}

std::string FakeChatModel::userText(const Json& request) {
    const Json& content = request.at("messages").at(1).at("content");
    // Message index 1 is taken as the user's message. Its content is either a plain string or an
    // array whose first element's text field is used; at() throws when any of these parts is
    // absent.
    return content.is_string() ? content.get<std::string>() : content.at(0).at("text").get<std::string>();
}

} // namespace orvalo::test
