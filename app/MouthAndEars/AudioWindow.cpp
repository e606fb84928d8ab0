/*
 * Keeps the newest bytes of a PCM stream up to kCapacityBytes, dropping the oldest bytes as new
 * chunks arrive.
 */
#include "AudioWindow.h"

namespace orvalo {

void AudioWindow::append(const QByteArray& chunk) {
    // A chunk at least as large as the window replaces everything, keeping only its last
    // kCapacityBytes bytes.
    if (chunk.size() >= kCapacityBytes) {
        _bytes = chunk.right(kCapacityBytes);
        return;
    }
    // Holding 190000 bytes, a 4000-byte chunk gives an excess of 2000, so the 2000 oldest bytes
    // are dropped before appending.
    const qsizetype excess = _bytes.size() + chunk.size() - kCapacityBytes;
    if (excess > 0)
        _bytes.remove(0, excess);
    _bytes.append(chunk);
}

} // namespace orvalo
