/*
 * Wraps each message in a 4-byte big-endian length prefix, and splits buffered bytes back into
 * whole payloads.
 */
#include "FrameBuffer.h"

#include <cstdint>

namespace orvalo {

namespace {
constexpr std::size_t kHeaderBytes = 4;
}

std::string FrameBuffer::frame(std::string_view payload) {
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string framed;
    framed.reserve(kHeaderBytes + payload.size());
    // Most significant byte first: a 300-byte payload gets the header 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        framed += static_cast<char>((length >> shift) & 0xFF);
    framed += payload;
    return framed;
}

std::optional<std::string> FrameBuffer::next() {
    if (_pending.size() < kHeaderBytes)
        return std::nullopt;
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kHeaderBytes; ++i)
        length = (length << 8) | static_cast<unsigned char>(_pending[i]);
    // Nothing is consumed until the whole payload has arrived. A later append() followed by next()
    // completes it.
    if (_pending.size() - kHeaderBytes < length)
        return std::nullopt;
    std::string payload = _pending.substr(kHeaderBytes, length);
    _pending.erase(0, kHeaderBytes + length);
    return payload;
}

} // namespace orvalo
