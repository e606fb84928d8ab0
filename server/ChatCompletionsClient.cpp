/*
 * Sends one chat completion request through libcurl and returns the first choice's message
 * content. complete builds the system and user messages, adding an optional picture as a data URL.
 * _post performs a blocking POST and sorts each failure into a GenerationFailure kind, and
 * complete turns an unreadable reply into UnusableReply. The shared _stopping flag is polled
 * during the transfer, so a stopping worker can interrupt it.
 */
#include "ChatCompletionsClient.h"

#include "GenerationFailure.h"
#include "LessonModel/JsonText.h"
#include "ServerLog.h"
#include "url_redaction.h"

#include <curl/curl.h>
#include <memory>

namespace orvalo {
namespace {

// A reply larger than this is not a lesson; reading stops there.
constexpr std::size_t kMaxReplyBytes = 2 * 1024 * 1024;

std::size_t collectReply(char* data, std::size_t size, std::size_t count, void* userData) {
    auto* reply = static_cast<std::string*>(userData);
    const std::size_t length = size * count;
    // Returning less than was offered makes libcurl abort with a write error, which _post reports
    // as unreachable; a reply of exactly 2 MiB still fits.
    if (reply->size() + length > kMaxReplyBytes)
        return 0;
    reply->append(data, length);
    return length;
}

int abortWhenStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which is reported as
    // Interrupted.
    return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

Json userContent(const std::string& userPrompt, const std::optional<PictureInput>& picture) {
    // Without a picture the content is the plain prompt string; with one it becomes a text part
    // followed by an image_url part.
    if (!picture)
        return userPrompt;
    const std::string dataUrl = "data:" + picture->contentType + ";base64," + picture->base64;
    return Json::array({Json{{"type", "text"}, {"text", userPrompt}},
                        Json{{"type", "image_url"}, {"image_url", Json{{"url", dataUrl}}}}});
}

// Log lines stay on one line whatever the generator answers.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '"')
            c = ' ';
    return text;
}

// A 4xx about the request itself may be down to the author's picture or
// wishes; authentication, an unknown model or address, a timeout and rate
// limits are the generator's or this server's settings.
GenerationFailure::Kind kindOfRefusal(long status) {
    // For example, 400 or 422 give Refused, while 401, 429 and any 5xx give Unavailable.
    const bool aboutTheRequest =
        status >= 400 && status < 500 && status != 401 && status != 403 && status != 404 && status != 408 && status != 429;
    return aboutTheRequest ? GenerationFailure::Kind::Refused : GenerationFailure::Kind::Unavailable;
}

std::string endpointOf(std::string base) {
    // Trailing slashes are dropped, so bases ending in /v1/ and /v1 both give
    // .../v1/chat/completions.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/chat/completions";
}

} // namespace

std::string ChatCompletionsClient::complete(const std::string& systemPrompt, const std::string& userPrompt,
                                            const std::optional<PictureInput>& picture) const {
    const Json request{{"model", _settings.model},
                       {"messages", Json::array({Json{{"role", "system"}, {"content", systemPrompt}},
                                                 Json{{"role", "user"}, {"content", userContent(userPrompt, picture)}}})}};
    // _post's own GenerationFailure is thrown outside the try block below, so it reaches the
    // caller with its kind unchanged.
    const std::string replyText = _post(request.dump());
    try {
        const Json reply = parseJsonObjectText(replyText);
        // A missing key, an empty choices array or non-string content also throws here, and each
        // of them becomes UnusableReply.
        return reply.at("choices").at(0).at("message").at("content").get<std::string>();
    } catch (const std::exception& failure) {
        server_log::warning("event=generator_reply_unreadable reason=\"" +
                            describeFailure(failure) + "\"");
        throw GenerationFailure(GenerationFailure::Kind::UnusableReply,
                                "the lesson generator's reply was not a chat completion");
    }
}

std::string ChatCompletionsClient::_post(const std::string& body) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw GenerationFailure(GenerationFailure::Kind::Unavailable, "the lesson generator could not be started");
    const std::string url = endpointOf(_settings.apiBaseUrl);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!_settings.apiKey.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + _settings.apiKey).c_str());
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform; it does, since it
    // is the caller's reference.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collectReply);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(_settings.requestTimeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    // Keeps libcurl's timeouts from using signals, as libcurl requires in threaded programs.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Progress must be enabled for libcurl to call the transfer-info callback that checks
    // _stopping.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &abortWhenStopping);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&_stopping));
    const CURLcode result = curl_easy_perform(curl.get());
    // The header list is needed until perform returns, and it is freed here on every path after
    // that.
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_ABORTED_BY_CALLBACK)
        throw GenerationFailure(GenerationFailure::Kind::Interrupted, "the worker is stopping");
    if (result == CURLE_OPERATION_TIMEDOUT) {
        server_log::warning("event=generator_timeout url=" + url_redaction::redacted(url));
        throw GenerationFailure(GenerationFailure::Kind::Unavailable,
                                "the lesson generator did not answer in time");
    }
    if (result != CURLE_OK) {
        server_log::warning("event=generator_unreachable url=" + url_redaction::redacted(url) +
                            " reason=\"" + curl_easy_strerror(result) + "\"");
        throw GenerationFailure(GenerationFailure::Kind::Unavailable, "the lesson generator could not be reached");
    }
    if (status < 200 || status > 299) {
        // Only the first 300 bytes of the body are logged, with line breaks and quotes blanked by
        // oneLine.
        server_log::warning("event=generator_refused url=" + url_redaction::redacted(url) +
                            " status=" + std::to_string(status) + " body=\"" +
                            oneLine(reply.substr(0, 300)) + "\"");
        throw GenerationFailure(kindOfRefusal(status),
                                "the lesson generator failed (HTTP " + std::to_string(status) + ")");
    }
    return reply;
}

} // namespace orvalo
