#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvalo {

/// One HTTP request as AWS Signature Version 4 sees it. `path` and `query` are
/// exactly as they travel on the wire (percent-encoded, query without "?").
struct SignatureV4Request {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// Values of every header named `name` (case-insensitive), joined by ",".
    std::string headerValue(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct SignatureV4Credentials {
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string sessionToken;
};

/// The parts of an "AWS4-HMAC-SHA256 Credential=..., SignedHeaders=..., Signature=..." header.
struct SignatureV4Authorization {
    std::string accessKeyId;
    std::string date;    ///< yyyymmdd of the credential scope
    std::string region;
    std::string service;
    std::vector<std::string> signedHeaders; ///< lower case, as listed
    std::string signature;                  ///< lower-case hex

    /// Throws orvalo::Exception naming the malformed part.
    static SignatureV4Authorization parse(std::string_view header);
};

/// AWS Signature Version 4 for one region and service: signs requests and
/// recomputes the signature a verifier compares. Needs no Qt; OpenSSL only.
class SignatureV4 {
public:
    static constexpr std::string_view kAlgorithm = "AWS4-HMAC-SHA256";

    SignatureV4(std::string region, std::string service);

    /// Adds `x-amz-date`, `x-amz-security-token` (when the credentials have one)
    /// and `authorization` to `request`, signing every header it then carries.
    /// `amzDate` is the UTC time as yyyymmddThhmmssZ.
    void sign(SignatureV4Request& request, const SignatureV4Credentials& credentials,
              std::string_view amzDate) const;

    /// Lower-case hex signature of `request` over `signedHeaders` (lower case).
    std::string signature(const SignatureV4Request& request,
                          const std::vector<std::string>& signedHeaders,
                          std::string_view secretAccessKey, std::string_view amzDate) const;
    /// The same with the key signingKey() derived, which a verifier may keep
    /// for the day instead of deriving it for every request.
    std::string signatureWithKey(const SignatureV4Request& request,
                                 const std::vector<std::string>& signedHeaders,
                                 std::string_view signingKey, std::string_view amzDate) const;
    /// The raw key that signs on `date` (yyyymmdd) in this region and service.
    std::string signingKey(std::string_view secretAccessKey, std::string_view date) const;

    static std::string canonicalRequest(const SignatureV4Request& request,
                                        const std::vector<std::string>& signedHeaders);
    std::string stringToSign(std::string_view amzDate, std::string_view canonicalRequest) const;
    /// "yyyymmdd/region/service/aws4_request".
    std::string credentialScope(std::string_view date) const;

    /// RFC 3986 percent-encoding of every byte but A-Z a-z 0-9 - _ . ~ (and "/" if kept).
    static std::string uriEncode(std::string_view text, bool keepSlash);

    const std::string& region() const { return _region; }
    const std::string& service() const { return _service; }

private:
    std::string _region;
    std::string _service;
};

} // namespace orvalo
