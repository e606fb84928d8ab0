#pragma once

#include "AddressSlots.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <restinio/asio_include.hpp>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orvalo {

/// An address as logs and rules name it; an IPv4 client of a dual-stack
/// socket (::ffff:a.b.c.d) is a.b.c.d.
std::string addressText(const restinio::asio_ns::ip::address& address);

/// What each connection on one io_context may hold: a slot of `slots`, and
/// `firstByteTimeout` to send its first byte. An io_context service, so that
/// the sockets RESTinio makes on that context find it.
class ConnectionBounds : public restinio::asio_ns::execution_context::service {
public:
    using key_type = ConnectionBounds;
    static inline restinio::asio_ns::execution_context::id id;

    struct Rules {
        Rules(AddressSlots::Limits limits, std::vector<std::string> exemptAddresses,
              std::optional<std::chrono::steady_clock::duration> firstByteTimeout)
            : slots(limits, std::move(exemptAddresses)), firstByteTimeout(firstByteTimeout) {}

        AddressSlots slots;
        const std::optional<std::chrono::steady_clock::duration> firstByteTimeout;
    };

    explicit ConnectionBounds(restinio::asio_ns::execution_context& context) : service(context) {}

    /// Set once, before the server accepts; none: connections are not bounded.
    std::optional<Rules> rules;

private:
    void shutdown() override {}
};

/// The TCP socket RESTinio serves on (its `stream_socket_t`), applying its
/// context's ConnectionBounds when RESTinio starts reading a new connection:
/// one its address may not open reads as closed by the client, which RESTinio
/// answers by closing it; an admitted one holds its slot until closed, and is
/// shut down when its first byte does not arrive in time. Later reads, such as
/// a kept-alive connection waiting for its next request, keep RESTinio's own
/// timeouts. RESTinio calls these members on the static type, as it does for
/// its TLS socket adapter.
///
/// Refusing here rather than in RESTinio's IP blocker: a connection the
/// blocker denies keeps counting against `max_parallel_connections` (0.6.16
/// never gives its accept back), so the server would stop accepting.
class BoundedSocket : public restinio::asio_ns::ip::tcp::socket {
public:
    using Base = restinio::asio_ns::ip::tcp::socket;

    explicit BoundedSocket(restinio::asio_ns::io_context& context) : Base(context) {}
    BoundedSocket(BoundedSocket&&) noexcept = default;
    BoundedSocket& operator=(BoundedSocket&&) = delete;
    ~BoundedSocket() { _release(); }

    template <class MutableBuffers, class ReadHandler>
    void async_read_some(const MutableBuffers& buffers, ReadHandler&& handler) {
        const bool first = !std::exchange(_firstReadStarted, true);
        if (!first || !_bounds()) {
            Base::async_read_some(buffers, std::forward<ReadHandler>(handler));
            return;
        }
        // Completes on the caller's executor (RESTinio's strand), as the
        // unwrapped handler would.
        auto executor = restinio::asio_ns::get_associated_executor(handler, get_executor());
        if (!_admit()) {
            restinio::asio_ns::post(
                executor, [handler = std::forward<ReadHandler>(handler)]() mutable {
                    handler(std::error_code(restinio::asio_ns::error::eof), std::size_t{0});
                });
            return;
        }
        _watch = _startWatching();
        if (!_watch) {
            Base::async_read_some(buffers, std::forward<ReadHandler>(handler));
            return;
        }
        Base::async_read_some(
            buffers, restinio::asio_ns::bind_executor(
                         executor, [watch = _watch, handler = std::forward<ReadHandler>(handler)](
                                       const std::error_code& error, std::size_t bytes) mutable {
                             watch->stop();
                             handler(error, bytes);
                         }));
    }

    void close() {
        _release();
        Base::close();
    }
    void close(std::error_code& error) {
        _release();
        Base::close(error);
    }

private:
    /// Until the first byte arrives. The timer fires on any of the pool's
    /// threads while RESTinio may be closing the socket on another: the
    /// descriptor is shut down under the lock, and only while it is still
    /// this connection's.
    class Watch {
    public:
        Watch(const Base::executor_type& executor, int descriptor)
            : _timer(executor), _descriptor(descriptor) {}
        void start(std::chrono::steady_clock::duration limit, std::shared_ptr<Watch> self);
        void stop();

    private:
        restinio::asio_ns::steady_timer _timer;
        std::mutex _mutex;
        int _descriptor;
    };

    ConnectionBounds::Rules* _bounds();
    bool _admit();
    std::shared_ptr<Watch> _startWatching();
    void _release();

    bool _firstReadStarted = false;
    std::optional<AddressSlots::Slot> _slot;
    std::shared_ptr<Watch> _watch;
};

} // namespace orvalo
