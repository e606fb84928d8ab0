#include "SmtpMailer.h"

#include "Support/Exception.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>

namespace orvalo {
namespace {

struct Upload {
    std::string message;
    std::size_t sent = 0;
};

std::size_t readMessage(char* buffer, std::size_t size, std::size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    const std::size_t length = std::min(size * count, upload->message.size() - upload->sent);
    std::memcpy(buffer, upload->message.data() + upload->sent, length);
    upload->sent += length;
    return length;
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

} // namespace

std::unique_ptr<SmtpMailer> SmtpMailer::fromEnvironment() {
    const char* url = std::getenv(kUrlVariable);
    const char* from = std::getenv(kFromVariable);
    if (!url || !*url || !from || !*from)
        return nullptr;
    const char* plaintext = std::getenv(kAllowPlaintextVariable);
    const bool allowPlaintext = plaintext && std::string(plaintext) == "1";
    return std::make_unique<SmtpMailer>(
        url, from, allowPlaintext ? Transport::AllowPlaintext : Transport::RequireTls);
}

SmtpMailer::SmtpMailer(std::string url, std::string from, Transport transport)
    : _url(std::move(url)), _from(std::move(from)), _transport(transport) {}

void SmtpMailer::send(const std::string& to, const std::string& subject, const std::string& text) {
    // Header injection guard: addresses and subject are single lines.
    if (hasLineBreak(to) || hasLineBreak(subject) || hasLineBreak(_from))
        throw Exception("e-mail header contains a line break");
    Upload upload{"From: " + _from + "\r\nTo: " + to + "\r\nSubject: " + subject +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + text + "\r\n"};
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw Exception("cannot start the mail client");
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    curl_easy_setopt(curl.get(), CURLOPT_URL, _url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, ("<" + _from + ">").c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(
        curl.get(), CURLOPT_USE_SSL,
        static_cast<long>(_transport == Transport::RequireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl.get());
    curl_slist_free_all(recipients);
    if (result != CURLE_OK)
        throw Exception(std::string("sending e-mail failed: ") + curl_easy_strerror(result));
}

} // namespace orvalo
