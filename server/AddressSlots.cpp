/*
 * Counts held slots per address under one mutex. admit checks the address's holder entry and
 * counts a new slot, then hands back a Slot whose destruction calls _release to undo both counts.
 * A holder entry exists only while its address holds at least one connection.
 */
#include "AddressSlots.h"

#include "AddressBlock.h"

#include <algorithm>

namespace orvalo {

AddressSlots::AddressSlots(Limits limits, std::vector<std::string> exemptAddresses)
    : _limits(limits), _exemptAddresses(std::move(exemptAddresses)) {}

bool AddressSlots::_exempt(const std::string& address) const {
    return std::find(_exemptAddresses.begin(), _exemptAddresses.end(), address) !=
           _exemptAddresses.end();
}

const char* AddressSlots::_refusalReason(const std::string& address) const {
    const auto holder = _holders.find(address);
    // An address that holds none, or an exempt one, is never refused here, whatever the total.
    if (holder == _holders.end() || _exempt(address))
        return nullptr;
    if (holder->second.connections >= _limits.perAddress)
        return "address_holds_its_share";
    // With total 100 and 10 kept, an address that already holds a slot is refused once 90 are
    // held.
    if (_held + _limits.keptForNewAddresses >= _limits.total)
        return "rest_kept_for_new_addresses";
    return nullptr;
}

std::variant<AddressSlots::Slot, AddressSlots::Refusal>
AddressSlots::admit(const std::string& clientAddress) {
    // Exempt proxies are named exactly; everyone else is counted by block.
    const std::string address = _exempt(clientAddress) ? clientAddress : addressBlockOf(clientAddress);
    const std::lock_guard lock(_mutex);
    if (const char* reason = _refusalReason(address)) {
        Holder& holder = _holders.at(address);
        // Only the first refusal reports first; the flag resets when the entry is erased at zero
        // connections.
        return Refusal{reason, !std::exchange(holder.refusalReported, true)};
    }
    ++_held;
    ++_holders[address].connections;
    return Slot(*this, address);
}

void AddressSlots::_release(const std::string& address) {
    const std::lock_guard lock(_mutex);
    --_held;
    const auto holder = _holders.find(address);
    if (--holder->second.connections == 0)
        _holders.erase(holder);
}

} // namespace orvalo
