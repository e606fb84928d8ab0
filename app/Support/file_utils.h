#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace orvalo::file_utils {

/// The largest lesson file read: far above any real lesson, far below memory.
inline constexpr std::size_t kMaxLessonFileBytes = 16 * 1024 * 1024;

/// The bytes of the regular file at `path`, at most `maxBytes` of them. Never
/// blocks on a named pipe and never reads a device. Throws orvalo::Exception
/// with the reason (not the path, which the caller puts in front) when the
/// file cannot be opened, is no regular file, is larger than `maxBytes`, or a
/// read fails.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace orvalo::file_utils
