#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvalo {

/// Slots (connections, or requests in progress) held per client address, so
/// that no one address takes them all: an address holds at most `perAddress`
/// of the `total`, and the last `keptForNewAddresses` go only to addresses
/// that hold none. Exempt addresses (trusted proxies, each carrying many
/// clients) are bound by the total alone, which the caller enforces by not
/// taking more. Others are counted by their block (addressBlockOf: an IPv6
/// /64 is one client). Thread-safe.
class AddressSlots {
public:
    struct Limits {
        std::size_t total;
        std::size_t perAddress;
        std::size_t keptForNewAddresses;
    };
    /// One held slot; given back when destroyed.
    class Slot {
    public:
        Slot(AddressSlots& owner, std::string address)
            : _owner(&owner), _address(std::move(address)) {}
        Slot(Slot&& other) noexcept
            : _owner(std::exchange(other._owner, nullptr)), _address(std::move(other._address)) {}
        Slot& operator=(Slot&&) = delete;
        ~Slot() {
            if (_owner)
                _owner->_release(_address);
        }

    private:
        AddressSlots* _owner;
        std::string _address;
    };
    struct Refusal {
        const char* reason;
        /// The first refusal since the address last held no connection, the
        /// one worth a log line when a client keeps knocking.
        bool first;
    };

    AddressSlots(Limits limits, std::vector<std::string> exemptAddresses);

    /// One more slot for `address`, or why it may not have one now.
    std::variant<Slot, Refusal> admit(const std::string& address);

private:
    struct Holder {
        std::size_t connections = 0;
        bool refusalReported = false;
    };

    bool _exempt(const std::string& address) const;
    const char* _refusalReason(const std::string& address) const;
    void _release(const std::string& address);

    const Limits _limits;
    const std::vector<std::string> _exemptAddresses;
    std::mutex _mutex;
    std::size_t _held = 0;
    std::map<std::string, Holder> _holders;
};

} // namespace orvalo
