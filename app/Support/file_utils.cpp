/*
 * Reads a whole regular file with POSIX calls, refusing other kinds of file and any content above
 * a byte limit. A small owner holds the descriptor and closes it on every way out. Failures become
 * orvalo::Exception messages carrying the reason from errno.
 */
#include "file_utils.h"

#include "Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvalo::file_utils {
namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    // Character devices, block devices and any other remaining kind are all named a device.
    return "a device";
}

std::string byteCount(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

/// Closes the descriptor on every way out.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : _descriptor(descriptor) {}
    ~OpenFile() { ::close(_descriptor); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return _descriptor; }

private:
    int _descriptor;
};

} // namespace

std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so opening a named pipe with no writer returns at once.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw Exception(std::string("cannot open: ") + std::strerror(errno));
    const OpenFile file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw Exception(std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw Exception("not a regular file (" + kindOf(status.st_mode) + ")");
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > maxBytes)
        throw Exception("too large: " + byteCount(size) + ", the limit is " + byteCount(maxBytes));

    // Reads until the end, whatever the size said: the file may change meanwhile.
    std::string bytes(size + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The buffer never grows past maxBytes + 1, so a full buffer of that size means more
            // than maxBytes bytes were read.
            if (bytes.size() > maxBytes)
                throw Exception("too large: more than the limit of " + byteCount(maxBytes));
            // Example with maxBytes 100 and a stated size of 10: the buffer starts at 11 bytes,
            // one past the stated size, so filling it shows the file grew. It then becomes 22, 44,
            // 88 and at most 101 bytes, and reading a 101st byte throws above.
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        // A read interrupted by a signal is retried.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Exception(std::string("read error: ") + std::strerror(errno));
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    // Trims the buffer to the bytes actually read, which can be fewer than the stated size if the
    // file shrank.
    bytes.resize(filled);
    return bytes;
}

} // namespace orvalo::file_utils
