#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvalo {

/// The server's one master secret, from which every signing key is derived.
/// It comes from ORVALO_SERVER_KEY (64 hex digits) or from `server.key` in the
/// data dir, created with owner-only permissions on first start; none is built in.
class ServerKeys {
public:
    static constexpr const char* kEnvironmentVariable = "ORVALO_SERVER_KEY";
    static constexpr const char* kFileName = "server.key";

    /// Throws orvalo::Exception when the key is malformed or its file is readable by others.
    static ServerKeys load(const std::filesystem::path& dataDir);

    explicit ServerKeys(std::string masterKey);

    /// A 32-byte key for one purpose; different purposes give unrelated keys.
    std::string derive(std::string_view purpose) const;

private:
    std::string _masterKey;
};

} // namespace orvalo
