#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvalo {

struct ServerOptions;

/// The orvalo-server command line: serve (the default), `user list`,
/// `user set-quota EMAIL --lessons N --generations N`, `worker`, `--help`.
/// Writes results to `out`, usage errors to `err`, and returns the exit status.
class ServerCli {
public:
    ServerCli(std::ostream& out, std::ostream& err) : _out(out), _err(err) {}

    int run(const std::vector<std::string>& arguments);

private:
    int _serve(const ServerOptions& options);
    int _user(const ServerOptions& options);
    int _worker(const ServerOptions& options);
    /// Runs `run`, which waits for SIGINT or SIGTERM with the function it is
    /// given; 0 afterwards, 1 with the reason on `_err` when it throws.
    int _untilStopSignal(const std::function<void(const std::function<void()>&)>& run);
    int _usageError(const std::string& problem);

    std::ostream& _out;
    std::ostream& _err;
};

} // namespace orvalo
