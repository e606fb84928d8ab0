/*
 * Runs a one-session SMTP responder on a loopback port chosen by the system. The constructor
 * binds, listens and reads back the port before starting the serving thread. _serve accepts a
 * single client, answers each CRLF-terminated command with a canned success reply, and appends
 * every byte read to _received under _mutex for received(). The destructor shuts the listener down
 * so that a thread still blocked in accept returns and can be joined.
 */
#include "FakeSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace orvalo::test {
namespace {

void sendLine(int fd, const std::string& line) {
    const std::string text = line + "\r\n";
    (void)!::write(fd, text.data(), text.size());
}

} // namespace

FakeSmtpServer::FakeSmtpServer() {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in address asks the system for a free port; getsockname below overwrites address with
    // the one it assigned.
    socklen_t length = sizeof address;
    if (_listener < 0 ||
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 1) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot start the fake SMTP server");
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { _serve(); });
}

FakeSmtpServer::~FakeSmtpServer() {
    ::shutdown(_listener, SHUT_RDWR);
    ::close(_listener);
    _thread.join();
}

std::string FakeSmtpServer::received() {
    const std::scoped_lock lock(_mutex);
    return _received;
}

void FakeSmtpServer::_serve() {
    const int client = ::accept(_listener, nullptr, nullptr);
    if (client < 0)
        return;
    sendLine(client, "220 fake ESMTP");
    std::string pending;
    bool inData = false;
    char buffer[4096];
    for (ssize_t got; (got = ::read(client, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, static_cast<std::size_t>(got));
        {
            const std::scoped_lock lock(_mutex);
            // The raw bytes are kept before any parsing, so received() also shows the message body
            // and its dot terminator.
            _received.append(buffer, static_cast<std::size_t>(got));
        }
        // Only whole lines are handled; a partial line stays in pending until a later read
        // completes it.
        for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;
             pending.erase(0, end + 2)) {
            const std::string line = pending.substr(0, end);
            if (inData) {
                // In DATA mode every line is swallowed until a lone dot, which ends the message
                // and gets the 250 reply.
                if (line == ".") {
                    inData = false;
                    sendLine(client, "250 queued");
                }
                continue;
            }
            // Commands are matched on their first four characters, so verbs such as MAIL or RCPT
            // fall through to "250 ok".
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO")
                sendLine(client, "250-fake\r\n250 AUTH PLAIN LOGIN");
            else if (verb == "AUTH")
                sendLine(client, "235 accepted");
            else if (verb == "DATA") {
                inData = true;
                sendLine(client, "354 go on");
            } else if (verb == "QUIT") {
                sendLine(client, "221 bye");
                ::close(client);
                return;
            } else
                sendLine(client, "250 ok");
        }
    }
    ::close(client);
}

} // namespace orvalo::test
