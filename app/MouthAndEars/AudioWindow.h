#pragma once

#include <QByteArray>

namespace orvalo {

/// The newest PCM bytes, at most `kCapacityBytes` (six seconds of 16 kHz 16-bit mono).
class AudioWindow {
public:
    static constexpr qsizetype kCapacityBytes = 192000;

    /// Appends a chunk, dropping the oldest bytes beyond the capacity.
    void append(const QByteArray& chunk);
    void clear() { _bytes.clear(); }
    const QByteArray& bytes() const { return _bytes; }

private:
    QByteArray _bytes;
};

} // namespace orvalo
