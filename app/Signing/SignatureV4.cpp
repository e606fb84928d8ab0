/*
 * Implements AWS Signature Version 4. sign() adds the date and token headers, collects every
 * header name, and appends an authorization header. Its signature comes from signature(), which
 * derives the day's key for signatureWithKey(). That function builds the canonical request, hashes
 * it into the string to sign and returns the hex HMAC. SignatureV4Authorization::parse splits a
 * received header into the parts a verifier needs to recompute the same signature, and the
 * unnamed-namespace helpers normalize case, header values and queries so both sides produce
 * identical text.
 */
#include "SignatureV4.h"

#include "Support/Exception.h"
#include "Support/digest_utils.h"

#include <algorithm>
#include <cctype>

namespace orvalo {
namespace {

using digest_utils::hmacSha256;
using digest_utils::sha256Hex;
using digest_utils::toHex;

// Bytes pass through unsigned char because std::tolower is undefined for negative values; in the
// default C locale only ASCII letters change.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Trims the value and collapses inner runs of spaces, as the canonical form requires.
std::string canonicalHeaderValue(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    bool pendingSpace = false;
    for (const char c : value) {
        if (c == ' ' || c == '\t') {
            // A blank becomes pending only once something was written, so leading blanks vanish;
            // trailing ones are still pending when the loop ends and are never written. "  a \t b
            // " yields "a b".
            pendingSpace = !result.empty();
            continue;
        }
        if (pendingSpace)
            result += ' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

// Yields -1 for anything that is not a hex digit, in either case, so percentDecode can reject a
// malformed escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" is decoded only when two hex digits follow it; otherwise it is copied as is, so
        // "%41" becomes "A" while "a%4" and "%zz" pass through unchanged.
        if (text[i] == '%' && i + 2 < text.size() &&
            hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Query parameters decoded, re-encoded strictly and sorted, so that any
// equivalent encoding a client chose yields the same text.
std::string canonicalQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // An empty query yields an empty result; the loop runs one step past the last "&", so "a=1&"
    // ends with an empty pair that is skipped.
    while (start <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string_view key = pair.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            // Decoding, then re-encoding without keeping "/", makes "a%2Fb", "a/b" and "%61/b" all
            // come out as "a%2Fb".
            pairs.emplace_back(SignatureV4::uriEncode(percentDecode(key), false),
                               SignatureV4::uriEncode(percentDecode(value), false));
        }
        start = end + 1;
    }
    // Pairs sort by encoded key, then value, so "b=2&a=1&a=0" becomes "a=0&a=1&b=2".
    std::sort(pairs.begin(), pairs.end());
    std::string canonical;
    for (const auto& [key, value] : pairs)
        canonical += (canonical.empty() ? "" : "&") + key + "=" + value;
    return canonical;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // A text ending in the separator yields an empty last part, so "a,b," gives three parts;
        // in parse that empty part has no "=" and is rejected.
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

// An absent header yields an empty string, which canonicalRequest writes as "name:"; each value is
// trimmed and collapsed before joining.
std::string SignatureV4Request::headerValue(std::string_view name) const {
    std::string joined;
    bool found = false;
    for (const auto& [headerName, value] : headers) {
        if (!equalsIgnoringCase(headerName, name))
            continue;
        if (found)
            joined += ',';
        joined += canonicalHeaderValue(value);
        found = true;
    }
    return joined;
}

bool SignatureV4Request::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

SignatureV4Authorization SignatureV4Authorization::parse(std::string_view header) {
    const std::string prefix = std::string(SignatureV4::kAlgorithm) + " ";
    // The header must begin with the algorithm name and one space, in exactly that case.
    if (header.substr(0, prefix.size()) != prefix)
        throw Exception("authorization is not " + std::string(SignatureV4::kAlgorithm));
    SignatureV4Authorization parsed;
    bool haveCredential = false, haveHeaders = false, haveSignature = false;
    // Parts are split on "," and trimmed. Unknown names are ignored; a repeated Credential or
    // Signature overwrites the earlier one, while a repeated SignedHeaders appends its names.
    for (const std::string_view rawPart : split(header.substr(prefix.size()), ',')) {
        const std::string_view part = trimmed(rawPart);
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos)
            throw Exception("authorization part without '='");
        const std::string_view name = part.substr(0, equals);
        const std::string_view value = part.substr(equals + 1);
        if (name == "Credential") {
            const auto scope = split(value, '/');
            // The scope must have exactly five parts ending in "aws4_request", with a non-empty
            // key. Date, region and service are stored unchecked for the verifier to compare.
            if (scope.size() != 5 || scope[4] != "aws4_request" || scope[0].empty())
                throw Exception("malformed credential scope");
            parsed.accessKeyId = scope[0];
            parsed.date = scope[1];
            parsed.region = scope[2];
            parsed.service = scope[3];
            haveCredential = true;
        } else if (name == "SignedHeaders") {
            for (const std::string_view headerName : split(value, ';'))
                parsed.signedHeaders.push_back(lowerCase(headerName));
            haveHeaders = true;
        } else if (name == "Signature") {
            parsed.signature = value;
            haveSignature = true;
        }
    }
    if (!haveCredential || !haveHeaders || !haveSignature)
        throw Exception("authorization lacks Credential, SignedHeaders or Signature");
    return parsed;
}

SignatureV4::SignatureV4(std::string region, std::string service)
    : _region(std::move(region)), _service(std::move(service)) {}

void SignatureV4::sign(SignatureV4Request& request, const SignatureV4Credentials& credentials,
                       std::string_view amzDate) const {
    // Date and token are added before names are collected so they are signed too; authorization is
    // appended afterwards and is never among the signed headers.
    request.headers.emplace_back("x-amz-date", std::string(amzDate));
    if (!credentials.sessionToken.empty())
        request.headers.emplace_back("x-amz-security-token", credentials.sessionToken);
    std::vector<std::string> signedHeaders;
    for (const auto& header : request.headers)
        signedHeaders.push_back(lowerCase(header.first));
    // Sorting plus std::unique keeps each name once: two "Accept" headers and an "accept" give one
    // "accept", whose values headerValue joins.
    std::sort(signedHeaders.begin(), signedHeaders.end());
    signedHeaders.erase(std::unique(signedHeaders.begin(), signedHeaders.end()), signedHeaders.end());
    std::string headerList;
    for (const auto& name : signedHeaders)
        headerList += (headerList.empty() ? "" : ";") + name;
    // Only the first eight characters of amzDate, the yyyymmdd day, enter the scope and key; the
    // full timestamp goes into the string to sign.
    const std::string value = std::string(kAlgorithm) + " Credential=" + credentials.accessKeyId +
                              "/" + credentialScope(amzDate.substr(0, 8)) +
                              ", SignedHeaders=" + headerList + ", Signature=" +
                              signature(request, signedHeaders, credentials.secretAccessKey, amzDate);
    request.headers.emplace_back("authorization", value);
}

std::string SignatureV4::signature(const SignatureV4Request& request,
                                   const std::vector<std::string>& signedHeaders,
                                   std::string_view secretAccessKey,
                                   std::string_view amzDate) const {
    return signatureWithKey(request, signedHeaders, signingKey(secretAccessKey, amzDate.substr(0, 8)), amzDate);
}

std::string SignatureV4::signatureWithKey(const SignatureV4Request& request,
                                          const std::vector<std::string>& signedHeaders,
                                          std::string_view signingKey, std::string_view amzDate) const {
    return toHex(hmacSha256(signingKey, stringToSign(amzDate, canonicalRequest(request, signedHeaders))));
}

std::string SignatureV4::signingKey(std::string_view secretAccessKey, std::string_view date) const {
    // Each HMAC output keys the next (day, region, service, then "aws4_request"), so changing any
    // of them changes the key; the result is raw bytes, not hex.
    std::string key = hmacSha256("AWS4" + std::string(secretAccessKey), date);
    key = hmacSha256(key, _region);
    key = hmacSha256(key, _service);
    return hmacSha256(key, "aws4_request");
}

std::string SignatureV4::canonicalRequest(const SignatureV4Request& request,
                                          const std::vector<std::string>& signedHeaders) {
    std::string canonical = request.method + "\n";
    // An empty path signs as "/"; the path is encoded again with "/" kept, so an incoming "%20"
    // appears as "%2520" in the canonical text.
    canonical += uriEncode(request.path.empty() ? "/" : request.path, true) + "\n";
    canonical += canonicalQuery(request.query) + "\n";
    // Sorted again because a verifier passes names in the client's listed order; each becomes a
    // "name:value" line, and the joined list follows after a blank line.
    std::vector<std::string> sortedHeaders = signedHeaders;
    std::sort(sortedHeaders.begin(), sortedHeaders.end());
    std::string headerList;
    for (const auto& name : sortedHeaders) {
        canonical += name + ":" + request.headerValue(name) + "\n";
        headerList += (headerList.empty() ? "" : ";") + name;
    }
    // The hex SHA-256 of the body ends the request, so an empty body still contributes the hash of
    // empty input.
    canonical += "\n" + headerList + "\n" + sha256Hex(request.body);
    return canonical;
}

std::string SignatureV4::stringToSign(std::string_view amzDate,
                                      std::string_view canonicalRequest) const {
    // Four lines: algorithm, full timestamp, scope, and the hex SHA-256 of the canonical request,
    // with no trailing newline.
    return std::string(kAlgorithm) + "\n" + std::string(amzDate) + "\n" +
           credentialScope(amzDate.substr(0, 8)) + "\n" + sha256Hex(canonicalRequest);
}

std::string SignatureV4::credentialScope(std::string_view date) const {
    return std::string(date) + "/" + _region + "/" + _service + "/aws4_request";
}

std::string SignatureV4::uriEncode(std::string_view text, bool keepSlash) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // std::isalnum in the default C locale accepts only ASCII letters and digits, so every
        // UTF-8 byte is escaped: "é" becomes "%C3%A9", a space "%20".
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~' ||
            (keepSlash && c == '/')) {
            encoded += c;
        } else {
            encoded += '%';
            // High nibble, then low nibble, written with upper-case hex digits.
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 0xf];
        }
    }
    return encoded;
}

} // namespace orvalo
