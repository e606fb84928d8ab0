#pragma once

#include "IdentitySettings.h"
#include "ServerLog.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// What the command line sets, with the defaults of a one-machine install.
struct ServerOptions {
    /// An IPv4 or IPv6 address (without brackets) or a host name.
    std::string listenHost = "127.0.0.1";
    std::uint16_t listenPort = 8787;
    /// Empty: SQLite file `orvalo.db` in the data dir. Only PostgreSQL URLs
    /// and SQLite paths are accepted.
    std::string databaseUrl;
    std::filesystem::path dataDir;
    std::string appVersion = "0.5.14";
    IdentitySettings identity;
    std::size_t threads = 4;
    /// Scheme, host and port clients reach the server at, for the upload
    /// addresses it hands out; empty: the Host header of the request.
    std::string publicUrl;
    /// Generation workers inside the serving process; 0 when separate
    /// `orvalo-server worker` processes run the jobs.
    std::size_t generationWorkers = 1;
    /// Connections served at once; more wait to be accepted.
    std::size_t maxConnections = 128;
    /// A request must have fully arrived within this time, or its connection is closed.
    std::chrono::seconds requestTimeout{30};
    /// Connections one address may hold; behind a trusted proxy, requests
    /// each forwarded address may have in progress.
    std::size_t maxConnectionsPerAddress = 32;
    /// Of maxConnections, how many only addresses that hold none may take;
    /// empty: a quarter of them.
    std::optional<std::size_t> connectionsForNewAddresses;
    /// A new connection that sends nothing for this long is closed.
    std::chrono::seconds firstByteTimeout{5};
    /// Reverse proxies whose X-Forwarded-For names the real client.
    std::vector<std::string> trustedProxies;
    server_log::Format logFormat = server_log::Format::Text;
    /// Practice events kept per user; beyond it the oldest go.
    std::int64_t practiceEventsPerUser = 200000;
    /// Echoed by /healthz, so the program that started this server can tell
    /// that the answer comes from it; empty: not echoed.
    std::string instanceId;
    /// Admin command words after the options (e.g. "user", "list"); empty to serve.
    std::vector<std::string> command;

    /// Parses the arguments after the program name. Throws orvalo::Exception
    /// naming the problem. `--help` is left to the caller.
    static ServerOptions parse(const std::vector<std::string>& arguments);
    /// $XDG_DATA_HOME/orvalo-server, else ~/.local/share/orvalo-server.
    static std::filesystem::path defaultDataDir();
    /// The database URL in effect.
    std::string effectiveDatabaseUrl() const;
    /// Creates the data dir, owner-only as it holds the key and the database.
    /// Throws orvalo::Exception naming the folder when it cannot be created or written.
    void ensureDataDir() const;
    /// The listening address as a URL authority: "127.0.0.1:8787", "[::1]:8787".
    std::string listenAuthority(std::uint16_t port) const;
    /// Whether the server can be reached from other machines.
    bool listensBeyondLoopback() const;
};

} // namespace orvalo
