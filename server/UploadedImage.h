#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// Recognises the pictures a generation job accepts from their bytes alone:
/// a PNG whose chunks all check out up to IEND, or a JPEG whose segments lead
/// from SOI through a frame and a scan to EOI. The name or Content-Type a
/// client claims is never trusted.
class UploadedImage {
public:
    static constexpr std::size_t kMaxBytes = 4'000'000;

    /// "image/png" or "image/jpeg"; nothing for anything else, truncated or damaged files included.
    static std::optional<std::string> contentTypeOf(std::string_view bytes);

private:
    static bool _isPng(std::string_view bytes);
    static bool _isJpeg(std::string_view bytes);
};

} // namespace orvalo
