/*
 * Runs the orvalo-server program in a child process with only the given arguments and environment,
 * its output written to a log file that the test then reads. waitForLogLine polls that log while
 * checking whether the child ended, and waitUntilListening parses the port from it. _ended and
 * _status keep the outcome of reaping, so later stops return it without signalling.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvalo::test {
namespace {

// The pointers point into `strings`, which must outlive the returned vector and stay unchanged
// until posix_spawn has copied them.
std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// True once the process has ended (and was reaped).
bool reaped(pid_t pid, int options, int& status) { return waitpid(pid, &status, options) == pid; }

} // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                             std::filesystem::path logFile)
    : _logFile(std::move(logFile)) {
    std::vector<std::string> argv{ORVALO_SERVER_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both actions run in the child: stdout opens the log, truncated and readable by the owner
    // only, and stderr is duplicated onto it so both streams land in one file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn returns an error number rather than setting errno, hence strerror(failure); the
    // temporary pointer vectors live until the call ends.
    const int failure = posix_spawn(&_pid, ORVALO_SERVER_PROGRAM, &actions, nullptr, nullTerminated(argv).data(),
                                    nullTerminated(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw std::runtime_error(std::string("cannot start " ORVALO_SERVER_PROGRAM ": ") + std::strerror(failure));
}

ServerProcess::~ServerProcess() {
    if (!_ended)
        stop();
}

int ServerProcess::stop(int signal) {
    // A reaped process's id may already be another's.
    if (_ended)
        return _status;
    ::kill(_pid, signal);
    // Polls 100 times at 100 ms, about 10 s, before SIGKILL and a blocking wait.
    for (int waited = 0; waited < 100 && !_ended; ++waited) {
        _ended = reaped(_pid, WNOHANG, _status);
        if (!_ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!_ended) {
        ::kill(_pid, SIGKILL);
        _ended = reaped(_pid, 0, _status);
    }
    return _status;
}

std::string ServerProcess::waitForLogLine(const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The log is reread whole each round and searched before checking whether the process
        // ended, so a line written just before exit is still found.
        std::istringstream lines(log());
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos)
                return line;
        if (!_ended)
            _ended = reaped(_pid, WNOHANG, _status);
        if (_ended || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("orvalo-server " + std::string(_ended ? "ended" : "is still running") +
                                     " without logging '" + text + "'; its log:\n" + log());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::uint16_t ServerProcess::waitUntilListening() {
    const std::string line = waitForLogLine("event=listening address=");
    const std::size_t address = line.find("address=");
    // "127.0.0.1:8787" or "[::1]:8787": the port follows the last colon.
    const std::string authority = line.substr(address, line.find(' ', address) - address);
    return static_cast<std::uint16_t>(std::stoi(authority.substr(authority.rfind(':') + 1)));
}

std::string ServerProcess::log() const {
    std::ifstream file(_logFile);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace orvalo::test
