#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Random values and encodings the server's secrets and tokens are made of
/// (libsodium underneath; initialised on first use).
namespace orvalo::crypto_utils {

std::string randomBytes(std::size_t count);
/// URL-safe base64 without padding.
std::string base64UrlEncode(std::string_view bytes);
/// Standard base64 with padding, as data URLs carry it.
std::string base64Encode(std::string_view bytes);
/// Nothing when `text` is not URL-safe base64 without padding.
std::optional<std::string> base64UrlDecode(std::string_view text);
/// Compares in time independent of where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);
/// `count` random decimal digits, for codes people type.
std::string randomDigits(std::size_t count);
/// A random RFC 4122 version 4 UUID in lower-case hex.
std::string randomUuid();
/// Formats 16 bytes as a UUID (8-4-4-4-12 lower-case hex).
std::string formatUuid(std::string_view sixteenBytes);

} // namespace orvalo::crypto_utils
