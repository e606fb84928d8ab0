#include "FrameBuffer.h"

#include <QtEndian>

namespace orvalo {

namespace {
constexpr qsizetype kHeaderBytes = 4;
}

QByteArray FrameBuffer::frame(const QByteArray& payload) {
    QByteArray framed(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), framed.data());
    framed += payload;
    return framed;
}

std::optional<QByteArray> FrameBuffer::next() {
    if (_pending.size() < kHeaderBytes)
        return std::nullopt;
    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(_pending.constData()));
    if (_pending.size() < kHeaderBytes + length)
        return std::nullopt;
    QByteArray payload = _pending.mid(kHeaderBytes, length);
    _pending.remove(0, kHeaderBytes + length);
    return payload;
}

} // namespace orvalo
