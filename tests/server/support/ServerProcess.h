#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvalo::test {

/// The orvalo-server program in a process of its own, as an operator starts
/// it: the given arguments and environment only (nothing of the test's is
/// inherited), its standard output and error in `logFile`. Stopped by its
/// process id, with SIGTERM when destroyed unless the test stopped it before.
class ServerProcess {
public:
    /// Throws std::runtime_error when the program cannot be started.
    ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  std::filesystem::path logFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Sends `signal` and waits for the process to end (SIGKILL after 10 s);
    /// its wait status.
    int stop(int signal = SIGTERM);

    /// Waits until the log has a line holding `text` and returns that line.
    /// Throws std::runtime_error with the log when the process ends first or
    /// `timeout` passes.
    std::string waitForLogLine(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30));
    /// The port of the serving process's "event=listening" line, once it is there.
    std::uint16_t waitUntilListening();
    std::string log() const;

private:
    pid_t _pid = 0;
    bool _ended = false;
    int _status = 0;
    std::filesystem::path _logFile;
};

} // namespace orvalo::test
