/*
 * Serves listing, creating, updating and deleting a signed-in user's lessons over LessonStore.
 * Bodies are decoded and checked by _decodeLesson before reaching the store. Store outcomes become
 * 200, 403, 409 or 404, and every response, refusals included, carries the app version in
 * ov-version.
 */
#include "LessonApi.h"

#include "JsonBody.h"
#include "RequestJson.h"
#include "time_format.h"

namespace orvalo {

LessonApi::LessonApi(LessonStore& lessons, const ServerClock& clock, std::string appVersion)
    : _lessons(lessons), _clock(clock), _appVersion(std::move(appVersion)) {}

ApiResponse LessonApi::_withVersion(ApiResponse response) const {
    response.headers.emplace_back("ov-version", _appVersion);
    return response;
}

LessonPtr LessonApi::_decodeLesson(const ApiRequest& request, ApiResponse& refusal) {
    LessonPtr lesson = decodeJsonBody<Lesson>(request, "lesson", refusal);
    if (!lesson)
        return nullptr;
    // A title made only of spaces, tabs, CR and LF counts as empty, as does an empty string.
    if (lesson->title.find_first_not_of(" \t\r\n") == std::string::npos) {
        refusal = ApiResponse::message(400, "Invalid lesson: the title is empty.");
        return nullptr;
    }
    // Questions are numbered from 1 in the message: the one at index 2 is reported as question 3.
    for (std::size_t q = 0; q < lesson->questions.size(); ++q) {
        if (lesson->questions[q]->answers.empty()) {
            refusal = ApiResponse::message(400, "Invalid lesson: question " + std::to_string(q + 1) +
                                                    " has no answers.");
            return nullptr;
        }
    }
    return lesson;
}

ApiResponse LessonApi::list(const UserRecord& user) {
    std::int64_t count = 0;
    // The items arrive as JSON text that is already joined and is inserted verbatim; count
    // receives the number of lessons.
    const std::string items = _lessons.listJoined(user.id, count);
    std::string body;
    body.reserve(items.size() + 64);
    body += "{\"items\":[";
    body += items;
    // With a quota of 10 and 10 stored lessons, canCreateItems is false.
    const bool canCreate = count < user.lessonQuota;
    body += std::string("],\"canCreateItems\":") + (canCreate ? "true" : "false") + "}";
    return _withVersion({200, "application/json", std::move(body), {}});
}

ApiResponse LessonApi::create(const UserRecord& user, const ApiRequest& request) {
    ApiResponse refusal;
    const LessonPtr lesson = _decodeLesson(request, refusal);
    if (!lesson)
        return _withVersion(refusal);
    const std::int64_t quota = user.lessonQuota;
    // The quota is enforced by the store inside create, not by a separate count here.
    if (_lessons.create(user.id, *lesson, quota, time_format::isoUtc(_clock.now())) ==
        LessonStore::Outcome::QuotaReached)
        return _withVersion(ApiResponse::message(
            403, "Lesson quota reached: this account may keep " + std::to_string(quota) + " lessons."));
    return _withVersion(ApiResponse::json(200, lesson->toJson()));
}

ApiResponse LessonApi::update(const UserRecord& user, const ApiRequest& request) {
    ApiResponse refusal;
    const LessonPtr lesson = _decodeLesson(request, refusal);
    if (!lesson)
        return _withVersion(refusal);
    // Update needs both the id and the version the client read; the store answers Stale when the
    // stored version differs.
    if (!lesson->id || !lesson->version)
        return _withVersion(ApiResponse::message(400, "Invalid lesson: PUT needs the lesson's id and version."));
    // Copied before update so the 409 message names the version the client sent.
    const std::int64_t sentVersion = *lesson->version;
    switch (_lessons.update(user.id, *lesson, time_format::isoUtc(_clock.now()))) {
    case LessonStore::Outcome::Done:
        return _withVersion(ApiResponse::json(200, lesson->toJson()));
    case LessonStore::Outcome::Stale:
        return _withVersion(ApiResponse::message(
            409, "Lesson " + *lesson->id + " changed since version " + std::to_string(sentVersion) +
                     " was read; load it again and repeat the change."));
    // Every outcome other than Done or Stale is answered with 404.
    default:
        return _withVersion(ApiResponse::message(404, "No lesson " + *lesson->id + "."));
    }
}

ApiResponse LessonApi::remove(const UserRecord& user, const ApiRequest& request) {
    const auto id = request.queryValue("id");
    // A missing or empty id is refused before the store is asked.
    if (!id || id->empty())
        return _withVersion(ApiResponse::message(400, "DELETE needs the query parameter id."));
    if (holdsNul(*id))
        return _withVersion(
            ApiResponse::message(400, "The id must not hold the character U+0000."));
    // Any outcome other than Done is answered with 404.
    if (_lessons.remove(user.id, *id) != LessonStore::Outcome::Done)
        return _withVersion(ApiResponse::message(404, "No lesson " + *id + "."));
    return _withVersion(ApiResponse::json(200, Json{{"id", *id}, {"deleted", true}}));
}

} // namespace orvalo
