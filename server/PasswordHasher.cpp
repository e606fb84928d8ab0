/*
 * Hashes passwords into self-describing Argon2id strings with libsodium and checks passwords
 * against them.
 */
#include "PasswordHasher.h"

#include "Support/Exception.h"
#include "crypto_utils.h"

#include <sodium.h>

#include <mutex>

namespace orvalo {

std::string PasswordHasher::hash(std::string_view password) const {
    crypto_utils::randomBytes(0); // initialises libsodium
    char text[crypto_pwhash_STRBYTES];
    // The returned text holds the algorithm, parameters and salt, so verify needs only that text
    // and the password.
    if (crypto_pwhash_str_alg(text, password.data(), password.size(), kOpsLimit, kMemLimitBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Exception("password hashing ran out of memory");
    return text;
}

bool PasswordHasher::verify(std::string_view hash, std::string_view password) const {
    crypto_utils::randomBytes(0);
    // libsodium expects a NUL-terminated hash string, which a string_view does not guarantee.
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyNothing(std::string_view password) const {
    static std::once_flag once;
    static std::string dummy;
    // The decoy hash of a random value is made once, on first use; verifying against it costs a
    // real verification, and its result is ignored.
    std::call_once(once, [this] { dummy = hash(crypto_utils::randomUuid()); });
    verify(dummy, password);
}

} // namespace orvalo
