#include "ServerOptions.h"

#include "Support/Exception.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orvalo {
namespace {

std::uint16_t parsePort(const std::string& text) {
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || port < 0 || port > 65535)
        throw Exception("--listen needs HOST:PORT with a port from 0 to 65535, got '" + text + "'");
    return static_cast<std::uint16_t>(port);
}

std::size_t parseBounded(const std::string& option, const std::string& text, long lowest,
                         long highest) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < lowest || value > highest)
        throw Exception(option + " needs a number from " + std::to_string(lowest) + " to " +
                        std::to_string(highest) + ", got '" + text + "'");
    return static_cast<std::size_t>(value);
}

// "HOST:PORT" or "[IPV6]:PORT".
void parseListen(const std::string& hostPort, ServerOptions& options) {
    const auto refuse = [&] {
        throw Exception("--listen needs HOST:PORT or [IPV6]:PORT, got '" + hostPort + "'");
    };
    std::size_t portStart;
    if (hostPort.rfind('[', 0) == 0) {
        const std::size_t close = hostPort.find("]:");
        if (close == std::string::npos || close == 1)
            refuse();
        options.listenHost = hostPort.substr(1, close - 1);
        portStart = close + 2;
    } else {
        const std::size_t colon = hostPort.rfind(':');
        if (colon == std::string::npos || colon == 0 || hostPort.find(':') != colon)
            refuse();
        options.listenHost = hostPort.substr(0, colon);
        portStart = colon + 1;
    }
    options.listenPort = parsePort(hostPort.substr(portStart));
}

// Only these kinds exist; a typo'd or foreign scheme must not become a SQLite file name.
void checkDatabaseUrl(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (url.empty() || (scheme != std::string::npos && url.rfind("postgresql://", 0) != 0 &&
                        url.rfind("postgres://", 0) != 0 && url.rfind("sqlite://", 0) != 0))
        throw Exception("--database needs postgresql://... or a SQLite file path, got a '" +
                        (scheme == std::string::npos ? url : url.substr(0, scheme + 3)) +
                        "...' URL");
}

// Letters, digits and dashes only: the id goes into a JSON answer and log lines.
void checkInstanceId(const std::string& id) {
    constexpr const char* kAllowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    if (id.empty() || id.size() > 64 || id.find_first_not_of(kAllowed) != std::string::npos)
        throw Exception("--instance-id needs 1 to 64 letters, digits or dashes");
}

bool isVersion(const std::string& text) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? dot : dot - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        ++parts;
        if (dot == std::string::npos)
            return parts == 3;
        start = dot + 1;
    }
}

} // namespace

ServerOptions ServerOptions::parse(const std::vector<std::string>& arguments) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw Exception(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--listen") {
            parseListen(value(), options);
        } else if (argument == "--database") {
            options.databaseUrl = value();
            checkDatabaseUrl(options.databaseUrl);
        } else if (argument == "--data-dir") {
            options.dataDir = value();
        } else if (argument == "--app-version") {
            options.appVersion = value();
            if (!isVersion(options.appVersion))
                throw Exception("--app-version needs X.Y.Z, got '" + options.appVersion + "'");
        } else if (argument == "--region") {
            options.identity.region = value();
        } else if (argument == "--user-pool-id") {
            options.identity.userPoolId = value();
        } else if (argument == "--client-id") {
            options.identity.clientId = value();
        } else if (argument == "--identity-pool-id") {
            options.identity.identityPoolId = value();
        } else if (argument == "--public-url") {
            options.publicUrl = value();
            if (options.publicUrl.rfind("http://", 0) != 0 && options.publicUrl.rfind("https://", 0) != 0)
                throw Exception("--public-url needs an http:// or https:// address, got '" + options.publicUrl + "'");
        } else if (argument == "--generation-workers") {
            options.generationWorkers = parseBounded(argument, value(), 0, 64);
        } else if (argument == "--max-connections") {
            options.maxConnections = parseBounded(argument, value(), 1, 100000);
        } else if (argument == "--request-timeout") {
            options.requestTimeout = std::chrono::seconds(parseBounded(argument, value(), 1, 3600));
        } else if (argument == "--max-connections-per-address") {
            options.maxConnectionsPerAddress = parseBounded(argument, value(), 1, 100000);
        } else if (argument == "--connections-for-new-addresses") {
            options.connectionsForNewAddresses = parseBounded(argument, value(), 0, 99999);
        } else if (argument == "--first-byte-timeout") {
            options.firstByteTimeout = std::chrono::seconds(parseBounded(argument, value(), 1, 3600));
        } else if (argument == "--practice-events-per-user") {
            options.practiceEventsPerUser =
                static_cast<std::int64_t>(parseBounded(argument, value(), 1, 100000000));
        } else if (argument == "--trusted-proxy") {
            options.trustedProxies.push_back(value());
        } else if (argument == "--log-format") {
            const std::string& format = value();
            if (!server_log::parseFormat(format, options.logFormat))
                throw Exception("--log-format needs text or json, got '" + format + "'");
        } else if (argument == "--instance-id") {
            options.instanceId = value();
            checkInstanceId(options.instanceId);
        } else if (argument == "--auto-confirm") {
            options.identity.autoConfirm = true;
        } else if (argument.rfind("--", 0) == 0 && options.command.empty()) {
            throw Exception("unknown option '" + argument + "'");
        } else {
            // Admin commands keep their own options (e.g. --lessons) for their parser.
            options.command.assign(arguments.begin() + static_cast<long>(i), arguments.end());
            break;
        }
    }
    if (options.connectionsForNewAddresses.value_or(0) >= options.maxConnections)
        throw Exception("--connections-for-new-addresses needs fewer than --max-connections (" +
                        std::to_string(options.maxConnections) + ")");
    if (options.dataDir.empty())
        options.dataDir = defaultDataDir();
    return options;
}

std::filesystem::path ServerOptions::defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "orvalo-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "orvalo-server";
}

void ServerOptions::ensureDataDir() const {
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (!error && ::access(dataDir.c_str(), W_OK | X_OK) != 0)
        error.assign(errno, std::generic_category());
    if (error)
        throw Exception("Cannot use the data folder " + dataDir.string() + ": " + error.message());
    ::chmod(dataDir.c_str(), 0700);
}

std::string ServerOptions::listenAuthority(std::uint16_t port) const {
    const bool ipv6 = listenHost.find(':') != std::string::npos;
    return (ipv6 ? "[" + listenHost + "]" : listenHost) + ":" + std::to_string(port);
}

bool ServerOptions::listensBeyondLoopback() const {
    return listenHost != "localhost" && listenHost.rfind("127.", 0) != 0 && listenHost != "::1";
}

std::string ServerOptions::effectiveDatabaseUrl() const {
    return databaseUrl.empty() ? (dataDir / "orvalo.db").string() : databaseUrl;
}

} // namespace orvalo
