/*
 * Computes hex SHA-256 and MD5 digests and raw HMAC-SHA256 over OpenSSL 3. Each algorithm is
 * fetched once into a function-local static. Each thread keeps one digest context and one HMAC
 * context, re-initialised on every call, so calls on one thread reuse them and calls on different
 * threads never share one. A failure in fetching, allocating or any hashing step throws
 * orvalo::Exception.
 */
#include "digest_utils.h"

#include "Exception.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <memory>

namespace orvalo::digest_utils {
namespace {

// OpenSSL 3 looks an algorithm up by name, under a lock, whenever it is named
// implicitly (EVP_sha256(), HMAC()); that lookup and a fresh context cost more
// than hashing a short text. So the algorithms are fetched once and each
// thread keeps its contexts.
const EVP_MD* fetchedDigest(const char* name) {
    // Called only to initialise a function-local static, so the fetch runs once per algorithm and
    // the object lasts for the process's life.
    EVP_MD* digest = EVP_MD_fetch(nullptr, name, nullptr);
    if (!digest)
        throw Exception(std::string("OpenSSL has no ") + name);
    return digest;
}

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct MacContextFree {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

EVP_MD_CTX* digestContext() {
    // Created on a thread's first call and freed when the thread ends. A failed allocation stays
    // null, so every later call on that thread throws too.
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context)
        throw Exception("no memory for a digest context");
    return context.get();
}

std::unique_ptr<EVP_MAC_CTX, MacContextFree> newHmacSha256Context() {
    static EVP_MAC* const hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!hmac)
        throw Exception("OpenSSL has no HMAC");
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> context(EVP_MAC_CTX_new(hmac));
    // A mutable array, because the parameter constructor takes char*. The size 0 lets OpenSSL take
    // the length from the terminating null.
    char digestName[] = "SHA256";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                     OSSL_PARAM_construct_end()};
    if (!context || EVP_MAC_CTX_set_params(context.get(), parameters) != 1)
        throw Exception("HMAC-SHA256 context failed");
    return context;
}

EVP_MAC_CTX* hmacSha256Context() {
    // The digest is set once per thread here, and EVP_MAC_init supplies the key on each call.
    thread_local const std::unique_ptr<EVP_MAC_CTX, MacContextFree> context = newHmacSha256Context();
    return context.get();
}

std::string hexDigest(std::string_view data, const EVP_MD* algorithm, const char* name) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = digestContext();
    if (EVP_DigestInit_ex(context, algorithm, nullptr) != 1 ||
        EVP_DigestUpdate(context, data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(context, digest.data(), &length) != 1)
        throw Exception(std::string(name) + " digest failed");
    // length is the algorithm's output size: 32 bytes for SHA-256, giving 64 hex digits, and 16
    // bytes for MD5.
    return toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

} // namespace

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // The high nibble comes first, so the byte 0x3c becomes "3c".
        hex += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xf];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xf];
    }
    return hex;
}

std::string sha256Hex(std::string_view data) {
    static const EVP_MD* const sha256 = fetchedDigest("SHA256");
    return hexDigest(data, sha256, "SHA-256");
}

std::string md5Hex(std::string_view data) {
    static const EVP_MD* const md5 = fetchedDigest("MD5");
    return hexDigest(data, md5, "MD5");
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    // A null key would make OpenSSL keep the previous call's key: an empty key
    // is passed as a zero-length array that is not null.
    static constexpr unsigned char kEmptyKey[1] = {0};
    const auto* keyBytes = key.empty() ? kEmptyKey : reinterpret_cast<const unsigned char*>(key.data());
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    std::size_t length = 0;
    EVP_MAC_CTX* context = hmacSha256Context();
    if (EVP_MAC_init(context, keyBytes, key.size(), nullptr) != 1 ||
        EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        EVP_MAC_final(context, digest.data(), &length, digest.size()) != 1)
        throw Exception("HMAC-SHA256 failed");
    // Returns raw bytes, not hex; pass them to toHex for text.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

} // namespace orvalo::digest_utils
