/*
 * Recognises PNG and JPEG uploads by walking their structure rather than trusting a label. Files
 * over kMaxBytes are refused first. The PNG walk checks each chunk's length and CRC, needs a
 * nonzero-sized IHDR first, and needs IEND to end the data exactly. The JPEG walk follows marker
 * segments from SOI through a frame with nonzero width and a scan to EOI. The byte readers do no
 * bounds checks, so each caller tests offsets before reading.
 */
#include "UploadedImage.h"

#include <zlib.h>

#include <cstdint>

namespace orvalo {
namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

std::uint16_t bigEndian16(std::string_view bytes, std::size_t at) {
    return std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}

std::uint8_t byteAt(std::string_view bytes, std::size_t at) { return std::uint8_t(bytes[at]); }

bool isJpegFrameMarker(std::uint8_t marker) {
    // SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandaloneJpegMarker(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The offset just past a scan's entropy-coded data: the next marker that is
// neither a stuffed zero nor a restart marker. Nothing when the data runs out.
std::optional<std::size_t> endOfScan(std::string_view bytes, std::size_t at) {
    // In scan data FF 00 is an escaped data byte, FF FF is fill, and FF D0 to FF D7 are restart
    // markers; any other pair ends the scan, returning the offset of its FF.
    for (; at + 1 < bytes.size(); ++at) {
        if (byteAt(bytes, at) != 0xFF)
            continue;
        const std::uint8_t next = byteAt(bytes, at + 1);
        if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
            return at;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> UploadedImage::contentTypeOf(std::string_view bytes) {
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    if (_isPng(bytes))
        return "image/png";
    if (_isJpeg(bytes))
        return "image/jpeg";
    return std::nullopt;
}

bool UploadedImage::_isPng(std::string_view bytes) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, signature.size()) != signature)
        return false;
    std::size_t at = signature.size();
    bool first = true;
    // Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, hence the 12.
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = bigEndian32(bytes, at);
        // Written as a subtraction so a huge length cannot wrap the sum; the loop guard keeps size
        // - at - 12 from going below zero.
        if (length > bytes.size() - at - 12)
            return false;
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
        if (crc != bigEndian32(bytes, at + 8 + length))
            return false;
        // IHDR data begins at at + 8 with the width, then the height, each four bytes.
        if (first && (type != "IHDR" || length != 13 || bigEndian32(bytes, at + 8) == 0 ||
                      bigEndian32(bytes, at + 12) == 0))
            return false;
        first = false;
        at += 12 + length;
        if (type == "IEND")
            return at == bytes.size();
    }
    return false;
}

bool UploadedImage::_isJpeg(std::string_view bytes) {
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8)
        return false;
    std::size_t at = 2;
    bool frameSeen = false;
    bool scanSeen = false;
    while (at + 1 < bytes.size()) {
        if (byteAt(bytes, at) != 0xFF)
            return false;
        while (at + 1 < bytes.size() && byteAt(bytes, at + 1) == 0xFF)
            ++at; // fill bytes
        if (at + 1 >= bytes.size())
            return false;
        const std::uint8_t marker = byteAt(bytes, at + 1);
        at += 2;
        if (marker == 0xD9)
            return frameSeen && scanSeen; // what follows EOI (camera trailers) is not ours to judge
        if (isStandaloneJpegMarker(marker))
            continue;
        // A second SOI, or a segment length cut off by the end of data, fails; the length counts
        // its own two bytes, so anything under 2 is malformed.
        if (marker == 0xD8 || at + 2 > bytes.size())
            return false;
        const std::uint16_t length = bigEndian16(bytes, at);
        if (length < 2 || length > bytes.size() - at)
            return false;
        if (isJpegFrameMarker(marker)) {
            // From at the frame header holds length (2), precision (1), height (2) and width (2),
            // so the width sits at at + 5 and a length under 8 cannot hold it.
            if (length < 8 || bigEndian16(bytes, at + 5) == 0)
                return false; // no width
            frameSeen = true;
        }
        at += length;
        // A scan header is skipped like any segment, then its entropy-coded data is walked so at
        // lands on the next marker.
        if (marker == 0xDA) {
            if (!frameSeen)
                return false;
            scanSeen = true;
            const auto next = endOfScan(bytes, at);
            if (!next)
                return false;
            at = *next;
        }
    }
    // Data ended before EOI: a truncated file.
    return false;
}

} // namespace orvalo
