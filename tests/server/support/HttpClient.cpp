/*
 * Sends one HTTP request per call through a fresh libcurl easy handle and gathers the status, body
 * and headers into an HttpResult. send builds the header list and points curl's write and header
 * callbacks at the result's body string and header map. It then performs the request with a
 * 30-second limit and frees the list before any throw.
 */
#include "HttpClient.h"

#include "LessonModel/JsonText.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace orvalo::test {
namespace {

// libcurl calls this once per received chunk; returning the full byte count tells curl the whole
// chunk was taken, and any other count aborts the transfer.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Called once per header line, the status line included. Lines without a colon, such as the status
// line and the blank closing line, are skipped. Names are lower-cased and a repeated name keeps
// its last value; "Content-Type:  text/plain\r\n" stores "content-type" → "text/plain".
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* target) {
    const std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
    }
    return size * count;
}

} // namespace

Json HttpResult::json() const { return parseJsonText(body); }

HttpResult HttpClient::send(const std::string& method, const std::string& pathAndQuery,
                            const std::vector<std::pair<std::string, std::string>>& headers,
                            const std::string& body) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    HttpResult result;
    // An empty "Expect:" and "Accept:" make curl drop the headers it would otherwise add, so the
    // server sees only the caller's headers.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    list = curl_slist_append(list, "Accept:");
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    const std::string url = "http://" + host() + pathAndQuery;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    // POST and PUT always get a body, even an empty one, so curl sends Content-Length 0; other
    // methods get one only when it is given. body must outlive curl_easy_perform, since POSTFIELDS
    // does not copy it.
    if (!body.empty() || method == "POST" || method == "PUT") {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &collectHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    const CURLcode code = curl_easy_perform(curl.get());
    curl_slist_free_all(list);
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("HTTP request failed: ") + curl_easy_strerror(code));
    // The status is read only after a successful transfer, since a failed one has thrown above.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

} // namespace orvalo::test
