/*
 * Computes an MD5 digest through OpenSSL's one-shot EVP_Digest and spells each byte as two
 * lower-case hex digits, high nibble first.
 */
#include "Md5.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace orvalo {

std::string md5Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A failed digest throws rather than returning an empty or partial string.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // Byte 0xa7, for example, gives "a" from its high nibble and then "7" from its low one.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace orvalo
