/*
 * Serves the lesson generation endpoints in their order of use: prepare reserves a job and hands
 * out upload addresses, upload stores a picture under its token, start validates the request and
 * queues the job, and status reports the user's latest job. A token appears only in the upload
 * URL. The job store keeps its sha256Hex digest, so upload finds the slot by hashing the token it
 * receives.
 */
#include "GenerationApi.h"

#include "Support/digest_utils.h"
#include "JsonBody.h"
#include "Languages/Languages.h"
#include "LessonModel/GenerateLessonPrepareRequest.h"
#include "LessonModel/GenerateLessonPrepareResponse.h"
#include "ServerLog.h"
#include "UploadedImage.h"
#include "crypto_utils.h"
#include "time_format.h"

namespace orvalo {
namespace {

// The form sends at most one picture, and one is what the generator looks at.
constexpr std::size_t kMaxPictures = 1;
constexpr std::size_t kMinTopicLength = 5;

// Counts the UTF-16 units of UTF-8 text. Every byte that is not a continuation byte (10xxxxxx)
// starts a character, and a four-byte lead (0xF0 and above) adds 2. For example, "café" gives 4
// and one emoji gives 2.
std::size_t utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1; // four-byte sequences are surrogate pairs
    }
    return units;
}

// Everything wrong with a start request, joined; empty when it may start.
std::string problemsOf(const GenerateLessonRequest& request) {
    // All problems are collected, so one 400 reply lists them all. For example, numQuestions 2
    // with numAnswers 0 gives both messages, joined by "; ".
    std::vector<std::string> problems;
    if (!Languages::contains(request.learningLang))
        problems.push_back("unknown learningLang '" + request.learningLang + "'");
    if (!Languages::contains(request.knownLang))
        problems.push_back("unknown knownLang '" + request.knownLang + "'");
    if (request.learningLang == request.knownLang)
        problems.push_back("learningLang and knownLang must differ");
    if (utf16Length(request.topic) < kMinTopicLength)
        problems.push_back("topic must have at least 5 characters");
    if (request.numQuestions < 3 || request.numQuestions > 10)
        problems.push_back("numQuestions must be from 3 to 10");
    if (request.numAnswers < 1 || request.numAnswers > 5)
        problems.push_back("numAnswers must be from 1 to 5");
    std::string joined;
    for (const std::string& problem : problems)
        joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}

// Only letters, digits and the characters ".-:[]" pass. That covers host names, ports and
// bracketed IPv6, and keeps a path or query out of the built URL.
bool isHostText(const std::string& host) {
    return !host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                   "0123456789.-:[]") == std::string::npos;
}

} // namespace

std::string GenerationApi::_uploadAddress(const ApiRequest& request, const std::string& token) const {
    std::string base = _settings.publicUrl;
    if (base.empty()) {
        const std::string host = request.http.headerValue("host");
        if (!isHostText(host))
            throw Exception("the request has no usable Host header");
        base = "http://" + host;
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + _settings.stagePath + kUploadPath + "?token=" + token;
}

ApiResponse GenerationApi::prepare(const UserRecord& user, const ApiRequest& request) {
    ApiResponse refusal;
    const auto prepareRequest = decodeJsonBody<GenerateLessonPrepareRequest>(request, "prepare request", refusal);
    if (!prepareRequest)
        return refusal;
    // This is checked before any token is made, so a refused request reserves nothing.
    if (prepareRequest->filesToUpload.size() > kMaxPictures)
        return ApiResponse::message(400, "At most one picture can be sent for a lesson.");
    GenerateLessonPrepareResponse response;
    std::vector<GenerationJobStore::UploadSlot> slots;
    for (const std::string& fileName : prepareRequest->filesToUpload) {
        // The token is 32 random bytes encoded for a URL. Only its digest is stored in the slot,
        // and a Host failure below returns before any job is prepared.
        const std::string token = crypto_utils::base64UrlEncode(crypto_utils::randomBytes(32));
        slots.push_back({fileName, digest_utils::sha256Hex(token)});
        try {
            response.uploadUrls.push_back(_uploadAddress(request, token));
        } catch (const Exception& problem) {
            return ApiResponse::message(400, "Cannot make upload addresses: " + problem.message() + ".");
        }
    }
    const auto now = _clock.now();
    // The upload deadline is kUploadLifetimeSeconds after now, counted in seconds. The creation
    // time is passed in milliseconds and as ISO UTC text. No id means the user has no generations
    // left.
    const auto id = _jobs.prepare(user.id, slots, ServerClock::millisecondsOf(now), _clock.nowSeconds() + kUploadLifetimeSeconds,
                                  time_format::isoUtc(now));
    if (!id)
        return ApiResponse::message(403, GenerationJobStore::kNoGenerationsLeft);
    response.generateId = *id;
    server_log::info("event=generation_prepared job=" + *id +
                     " pictures=" + std::to_string(slots.size()));
    return ApiResponse::json(200, response.toJson());
}

ApiResponse GenerationApi::upload(const ApiRequest& request) {
    const auto token = request.queryValue("token");
    if (!token || token->empty())
        return ApiResponse::message(400, "The upload address has no token.");
    // The type is decided from the body's bytes, not from any declared header.
    const auto contentType = UploadedImage::contentTypeOf(request.http.body);
    if (!contentType)
        return ApiResponse::message(415, "Only PNG or JPEG pictures up to 4000000 bytes are accepted.");
    // The token's hash is passed, matching what prepare stored, along with the picture as base64.
    // A false result covers unknown, used and expired tokens alike.
    if (!_jobs.storeUpload(digest_utils::sha256Hex(*token), *contentType, crypto_utils::base64Encode(request.http.body),
                           _clock.nowSeconds()))
        return ApiResponse::message(403, "This upload address is unknown, already used or expired.");
    server_log::info("event=generation_picture_stored type=" + *contentType +
                     " bytes=" + std::to_string(request.http.body.size()));
    return ApiResponse::json(200, Json{{"stored", true}});
}

ApiResponse GenerationApi::start(const UserRecord& user, const ApiRequest& request) {
    ApiResponse refusal;
    const auto generateRequest = decodeJsonBody<GenerateLessonRequest>(request, "generate request", refusal);
    if (!generateRequest)
        return refusal;
    if (const std::string problems = problemsOf(*generateRequest); !problems.empty())
        return ApiResponse::message(400, "Invalid generate request: " + problems + ".");
    const auto now = _clock.now();
    // Only Started falls through. Every other outcome returns first, so _jobQueued is called only
    // for a job that has started.
    switch (_jobs.start(user.id, *generateRequest, ServerClock::millisecondsOf(now), time_format::isoUtc(now))) {
    case GenerationJobStore::StartOutcome::Started:
        break;
    case GenerationJobStore::StartOutcome::NotFound:
        return ApiResponse::message(404, "No prepared generation " + generateRequest->generateId + ".");
    case GenerationJobStore::StartOutcome::AlreadyStarted:
        return ApiResponse::message(409, "Generation " + generateRequest->generateId + " has already started.");
    case GenerationJobStore::StartOutcome::NoGenerationsLeft:
        return ApiResponse::message(403, GenerationJobStore::kNoGenerationsLeft);
    case GenerationJobStore::StartOutcome::LessonQuotaReached:
        return ApiResponse::message(403, GenerationJobStore::kLessonQuotaUsedUp);
    }
    server_log::info("event=generation_queued job=" + generateRequest->generateId);
    _jobQueued();
    return ApiResponse::json(200, Json{{"generateId", generateRequest->generateId}, {"status", "Processing"}});
}

ApiResponse GenerationApi::status(const UserRecord& user) {
    const auto status = _jobs.latestStatus(user.id);
    // generationAvailable is taken from the settings rather than the store, so the current setting
    // appears in every status reply.
    status->generationAvailable = _settings.generationAvailable;
    return ApiResponse::json(200, status->toJson());
}

} // namespace orvalo
