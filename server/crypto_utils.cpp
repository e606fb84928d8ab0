#include "crypto_utils.h"

#include "Support/Exception.h"
#include "Support/digest_utils.h"

#include <sodium.h>

namespace orvalo::crypto_utils {
namespace {

void ensureSodium() {
    static const int status = sodium_init();
    if (status < 0)
        throw Exception("libsodium failed to initialise");
}

std::string base64With(std::string_view bytes, int variant) {
    ensureSodium();
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

} // namespace

std::string randomBytes(std::size_t count) {
    ensureSodium();
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

std::string base64UrlEncode(std::string_view bytes) {
    return base64With(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string base64Encode(std::string_view bytes) { return base64With(bytes, sodium_base64_VARIANT_ORIGINAL); }

std::optional<std::string> base64UrlDecode(std::string_view text) {
    ensureSodium();
    std::string bytes(text.size() * 3 / 4 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    ensureSodium();
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomDigits(std::size_t count) {
    ensureSodium();
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + randombytes_uniform(10));
    return digits;
}

std::string randomUuid() {
    std::string bytes = randomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    return formatUuid(bytes);
}

std::string formatUuid(std::string_view sixteenBytes) {
    const std::string hex = digest_utils::toHex(sixteenBytes.substr(0, 16));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

} // namespace orvalo::crypto_utils
