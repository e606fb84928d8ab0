#pragma once

#include <QByteArray>

#include <optional>

namespace orvalo {

/// Length-prefixed frames over a byte stream (a pipe): 4 bytes big-endian
/// length, then the payload. Collects bytes and hands out whole frames.
class FrameBuffer {
public:
    static QByteArray frame(const QByteArray& payload);

    void append(const QByteArray& bytes) { _pending += bytes; }
    /// The next complete payload, if all of its bytes have arrived.
    std::optional<QByteArray> next();

private:
    QByteArray _pending;
};

} // namespace orvalo
