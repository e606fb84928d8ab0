#include "digest_utils.h"

#include "Exception.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace orvalo::digest_utils {
namespace {

std::string hexDigest(std::string_view data, const EVP_MD* algorithm, const char* name) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, algorithm, nullptr) != 1)
        throw Exception(std::string(name) + " digest failed");
    return toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

} // namespace

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        hex += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xf];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xf];
    }
    return hex;
}

std::string sha256Hex(std::string_view data) {
    return hexDigest(data, EVP_sha256(), "SHA-256");
}

std::string md5Hex(std::string_view data) {
    return hexDigest(data, EVP_md5(), "MD5");
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(), &length))
        throw Exception("HMAC-SHA256 failed");
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

} // namespace orvalo::digest_utils
