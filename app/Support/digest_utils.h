#pragma once

#include <string>
#include <string_view>

/// Digests and their text form, shared by the request signer, the lesson ids
/// and the server's tokens (OpenSSL underneath).
namespace orvalo::digest_utils {

/// Lower-case hex of each byte, two digits per byte.
std::string toHex(std::string_view bytes);
/// Lower-case hex SHA-256 (64 characters).
std::string sha256Hex(std::string_view data);
/// Lower-case hex MD5 (32 characters).
std::string md5Hex(std::string_view data);
/// Raw 32-byte HMAC-SHA256.
std::string hmacSha256(std::string_view key, std::string_view data);

} // namespace orvalo::digest_utils
