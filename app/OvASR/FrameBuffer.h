#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// Length-prefixed frames over a byte stream (a pipe): 4 bytes big-endian
/// length, then the payload. Collects bytes and hands out whole frames.
class FrameBuffer {
public:
    static std::string frame(std::string_view payload);

    void append(std::string_view bytes) { _pending += bytes; }
    /// The next complete payload, if all of its bytes have arrived.
    std::optional<std::string> next();

private:
    std::string _pending;
};

} // namespace orvalo
