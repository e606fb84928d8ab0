#include "url_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvalo::url_redaction {
namespace {

bool namesSecret(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<const char*, 8> kSecretWords{"pass", "pwd", "secret",     "token",
                                                             "key",  "sig", "credential", "auth"};
    return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                       [&](const char* word) { return name.find(word) != std::string::npos; });
}

std::string withUserInfoMasked(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const std::size_t authorityStart = scheme + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::size_t at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return url;
    const std::size_t colon = url.find(':', authorityStart);
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

} // namespace

std::string redacted(const std::string& url) {
    std::string text = withUserInfoMasked(url);
    const std::size_t query = text.find('?');
    if (query == std::string::npos)
        return text;
    std::string result = text.substr(0, query + 1);
    std::size_t at = query + 1;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("&#", at), text.size());
        const std::string parameter = text.substr(at, end - at);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string::npos && namesSecret(parameter.substr(0, equals)))
            result += parameter.substr(0, equals + 1) + "***";
        else
            result += parameter;
        if (end >= text.size())
            break;
        result += text[end];
        if (text[end] == '#') {
            result += text.substr(end + 1);
            break;
        }
        at = end + 1;
    }
    return result;
}

} // namespace orvalo::url_redaction
