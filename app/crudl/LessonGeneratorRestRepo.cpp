/*
 * Calls the backend's generation endpoints and reads their JSON replies into records. Prepare and
 * start post a JSON body built from the request. Status is a bare GET. Any failure, whether
 * sending or reading, is passed with the call's label to rethrowLoggingClientFailure.
 */
#include "LessonGeneratorRestRepo.h"

#include "LessonModel/JsonText.h"
#include "RestCallFailure.h"

namespace orvalo {
namespace {

// Serialises `json` compactly and labels it application/json.
RestBody jsonBody(const Json& json) { return {QByteArray::fromStdString(json.dump()), "application/json"}; }

} // namespace

QCoro::Task<std::shared_ptr<GenerateLessonPrepareResponse>>
LessonGeneratorRestRepo::prepare(GenerateLessonPrepareRequest request) {
    try {
        const RestResponse response = co_await _client->send("POST", "/generate/prepare", {}, jsonBody(request.toJson()));
        // A reply that is not a JSON object fails here, before fromJson.
        co_return GenerateLessonPrepareResponse::fromJson(parseJsonObjectText(response.body.toStdString()));
    } catch (...) {
        rethrowLoggingClientFailure("POST /generate/prepare", std::current_exception());
    }
}

QCoro::Task<> LessonGeneratorRestRepo::start(GenerateLessonRequest request) {
    try {
        const RestResponse response = co_await _client->send("POST", "/generate/start", {}, jsonBody(request.toJson()));
        // Start returns nothing, but the reply is still parsed, so a body that is not JSON fails
        // the call.
        parseJsonText(response.body.toStdString());
    } catch (...) {
        rethrowLoggingClientFailure("POST /generate/start", std::current_exception());
    }
}

QCoro::Task<std::shared_ptr<GenerateLessonStatus>> LessonGeneratorRestRepo::status() {
    try {
        const RestResponse response = co_await _client->send("GET", "/generate/status");
        co_return GenerateLessonStatus::fromJson(parseJsonObjectText(response.body.toStdString()));
    } catch (...) {
        rethrowLoggingClientFailure("GET /generate/status", std::current_exception());
    }
}

} // namespace orvalo
