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
            const std::string& hostPort = value();
            const std::size_t colon = hostPort.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw Exception("--listen needs HOST:PORT, got '" + hostPort + "'");
            options.listenHost = hostPort.substr(0, colon);
            options.listenPort = parsePort(hostPort.substr(colon + 1));
        } else if (argument == "--database") {
            options.databaseUrl = value();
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
            const std::string& count = value();
            char* end = nullptr;
            const long workers = std::strtol(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || workers < 0 || workers > 64)
                throw Exception("--generation-workers needs a number from 0 to 64, got '" + count + "'");
            options.generationWorkers = static_cast<std::size_t>(workers);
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

std::string ServerOptions::effectiveDatabaseUrl() const {
    return databaseUrl.empty() ? (dataDir / "orvalo.db").string() : databaseUrl;
}

} // namespace orvalo
