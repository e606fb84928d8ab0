/*
 * Sends progress records to the backend and reads its replies. Save posts one record's JSON and
 * parses the stored record the backend returns. List fetches all records in one GET. Any failure
 * is passed with a label to rethrowLoggingClientFailure.
 */
#include "ProgressRestRepo.h"

#include "LessonModel/JsonText.h"
#include "RestCallFailure.h"

namespace orvalo {

QCoro::Task<LessonProgressStatusPtr> ProgressRestRepo::save(std::shared_ptr<const LessonProgressStatus> status) {
    try {
        // The record's JSON goes out labelled text/plain in UTF-8, not application/json.
        RestBody body{QByteArray::fromStdString(status->toJson().dump()), "text/plain; charset=utf-8"};
        const RestResponse response = co_await _client->send("POST", "/progress/save", {}, std::move(body));
        // The backend's version of the record is returned, with owner, version and dates filled
        // in; it is not the record that was sent.
        co_return LessonProgressStatus::fromJson(parseJsonObjectText(response.body.toStdString()));
    } catch (...) {
        rethrowLoggingClientFailure("POST /progress/save", std::current_exception());
    }
}

QCoro::Task<std::shared_ptr<LessonProgressListResponse>> ProgressRestRepo::list() {
    try {
        const RestResponse response = co_await _client->send("GET", "/progress/list");
        // A reply that is not a JSON object, or not of the list's shape, fails here.
        co_return LessonProgressListResponse::fromJson(parseJsonObjectText(response.body.toStdString()));
    } catch (...) {
        rethrowLoggingClientFailure("GET", std::current_exception());
    }
}

} // namespace orvalo
