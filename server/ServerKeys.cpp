#include "ServerKeys.h"

#include "Support/Exception.h"
#include "Support/digest_utils.h"
#include "crypto_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvalo {
namespace {

constexpr std::size_t kKeyBytes = 32;

std::string fromHex(std::string_view hex) {
    if (hex.size() != kKeyBytes * 2)
        throw Exception(std::string(ServerKeys::kEnvironmentVariable) + " must be 64 hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const std::string pair(hex.substr(i, 2));
        char* end = nullptr;
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            throw Exception(std::string(ServerKeys::kEnvironmentVariable) + " must be 64 hex digits");
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string createKeyFile(const std::filesystem::path& path) {
    const std::string key = crypto_utils::randomBytes(kKeyBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception("cannot create " + path.string());
    const std::string hex = digest_utils::toHex(key) + "\n";
    const bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced)
        throw Exception("cannot write " + path.string());
    return key;
}

std::string readKeyFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw Exception("cannot read " + path.string());
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw Exception(path.string() + " must be readable by its owner only (chmod 600)");
    std::ifstream file(path);
    std::string hex;
    file >> hex;
    return fromHex(hex);
}

} // namespace

ServerKeys ServerKeys::load(const std::filesystem::path& dataDir) {
    if (const char* fromEnvironment = std::getenv(kEnvironmentVariable); fromEnvironment && *fromEnvironment)
        return ServerKeys(fromHex(fromEnvironment));
    const std::filesystem::path path = dataDir / kFileName;
    if (std::filesystem::exists(path))
        return ServerKeys(readKeyFile(path));
    return ServerKeys(createKeyFile(path));
}

ServerKeys::ServerKeys(std::string masterKey) : _masterKey(std::move(masterKey)) {}

std::string ServerKeys::derive(std::string_view purpose) const {
    return digest_utils::hmacSha256(_masterKey, "orvalo-server key: " + std::string(purpose));
}

} // namespace orvalo
