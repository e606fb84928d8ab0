/*
 * Applies per-connection limits to RESTinio's sockets. _bounds finds the Rules of the socket's
 * io_context, and _admit takes an AddressSlots slot for the peer's address. _startWatching then
 * arms a Watch that shuts down the descriptor if the first read does not finish in time. _release
 * stops the watch and gives back the slot; both close and the destructor call it.
 */
#include "BoundedSocket.h"

#include "ServerLog.h"

#include <sys/socket.h>

namespace orvalo {

std::string addressText(const restinio::asio_ns::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return restinio::asio_ns::ip::make_address_v4(restinio::asio_ns::ip::v4_mapped,
                                                      address.to_v6())
            .to_string();
    return address.to_string();
}

void BoundedSocket::Watch::start(std::chrono::steady_clock::duration limit,
                                 std::shared_ptr<Watch> self) {
    _timer.expires_after(limit);
    // The handler's copy of self keeps the Watch alive until it runs; a cancelled timer reports an
    // error, and the handler then does nothing.
    _timer.async_wait([self = std::move(self)](const std::error_code& error) {
        if (error)
            return;
        const std::lock_guard lock(self->_mutex);
        // The pending read then ends as if the client had closed, and RESTinio
        // closes the connection on its own strand.
        if (self->_descriptor >= 0)
            ::shutdown(self->_descriptor, SHUT_RDWR);
    });
}

void BoundedSocket::Watch::stop() {
    {
        const std::lock_guard lock(_mutex);
        // Cleared before cancelling, so a handler already past the error check cannot shut down a
        // descriptor that may have been closed or reused.
        _descriptor = -1;
    }
    _timer.cancel();
}

ConnectionBounds::Rules* BoundedSocket::_bounds() {
    auto& context = get_executor().context();
    if (!restinio::asio_ns::has_service<ConnectionBounds>(context))
        return nullptr;
    auto& rules = restinio::asio_ns::use_service<ConnectionBounds>(context).rules;
    return rules ? &*rules : nullptr;
}

bool BoundedSocket::_admit() {
    std::error_code gone;
    const auto peer = remote_endpoint(gone);
    // A peer that is already gone is treated as refused.
    if (gone)
        return false;
    const std::string address = addressText(peer.address());
    auto admission = _bounds()->slots.admit(address);
    if (auto* slot = std::get_if<AddressSlots::Slot>(&admission)) {
        _slot.emplace(std::move(*slot));
        return true;
    }
    const auto& refusal = std::get<AddressSlots::Refusal>(admission);
    if (refusal.first)
        server_log::warning("event=connections_refused address=" + address +
                            " reason=" + refusal.reason);
    return false;
}

std::shared_ptr<BoundedSocket::Watch> BoundedSocket::_startWatching() {
    const auto& limit = _bounds()->firstByteTimeout;
    if (!limit)
        return nullptr;
    auto watch = std::make_shared<Watch>(get_executor(), native_handle());
    watch->start(*limit, watch);
    return watch;
}

void BoundedSocket::_release() {
    if (_watch)
        _watch->stop();
    _slot.reset();
}

} // namespace orvalo
