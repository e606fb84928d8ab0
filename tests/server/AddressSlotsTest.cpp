/*
 * Exercises AddressSlots, which admits or refuses a connection by the address it comes from, and
 * addressBlockOf, which maps an address to the block that is counted for it. Each admission is a
 * variant holding either a Slot or a Refusal. An admitted Slot holds its place until it is
 * destroyed, so the tests close a connection by destroying its Slot. A Refusal carries a reason
 * string and a flag telling whether it is the first refusal for that address.
 */
#include "AddressBlock.h"
#include "AddressSlots.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace orvalo;

namespace {

/// A connection opened or closed, in order.
struct Step {
    enum Kind { Open, Close } kind;
    std::string connection; ///< the test's name for it
    std::string address;
    // Compared with EXPECT_STREQ, so nullptr means the Open must be admitted and any text means it
    // must be refused with exactly that reason.
    const char* refusal; ///< for Open: the reason expected, nullptr when admitted
};

// Gives the refusal reason, or nullptr when the admission holds a Slot.
const char* reasonOf(const std::variant<AddressSlots::Slot, AddressSlots::Refusal>& admission) {
    const auto* refusal = std::get_if<AddressSlots::Refusal>(&admission);
    return refusal ? refusal->reason : nullptr;
}

} // namespace

// total 6, 2 per address, the last 2 for addresses holding none, 10.0.0.9 exempt.
TEST(AddressSlots, AdmitsByAddressShareAndKeepsTheLastSlotsForNewAddresses) {
    AddressSlots slots({.total = 6, .perAddress = 2, .keptForNewAddresses = 2}, {"10.0.0.9"});
    const char* const kShare = "address_holds_its_share";
    const char* const kKept = "rest_kept_for_new_addresses";
    const std::vector<Step> steps{
        {Step::Open, "p1", "10.0.0.9", nullptr}, {Step::Open, "p2", "10.0.0.9", nullptr},
        {Step::Open, "p3", "10.0.0.9", nullptr}, {Step::Open, "p4", "10.0.0.9", nullptr},
        {Step::Open, "p5", "10.0.0.9", nullptr}, {Step::Open, "a1", "10.0.0.1", nullptr},
        {Step::Close, "p1", "", nullptr},        {Step::Close, "p2", "", nullptr},
        {Step::Open, "a2", "10.0.0.1", kKept},   {Step::Close, "p3", "", nullptr},
        {Step::Open, "a2", "10.0.0.1", nullptr}, {Step::Open, "a3", "10.0.0.1", kShare},
        {Step::Close, "a1", "", nullptr},        {Step::Open, "a3", "10.0.0.1", nullptr},
        {Step::Open, "b1", "10.0.0.2", nullptr},
    };
    // The Slots live in this map, so erasing an entry releases its slot before the next admit.
    std::map<std::string, AddressSlots::Slot> open;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.kind == Step::Close) {
            open.erase(step.connection);
            continue;
        }
        auto admission = slots.admit(step.address);
        EXPECT_STREQ(reasonOf(admission), step.refusal) << "step " << i;
        // Refused admissions hold no Slot and are not stored.
        if (auto* slot = std::get_if<AddressSlots::Slot>(&admission))
            open.emplace(step.connection, std::move(*slot));
    }
}

TEST(AddressSlots, ReportsOnlyTheFirstRefusalWhileAnAddressHoldsConnections) {
    AddressSlots slots({.total = 10, .perAddress = 1, .keptForNewAddresses = 0}, {});
    const auto firstRefusal = [&] {
        // std::get throws if the admission was a Slot, so this lambda may only be called while the
        // address is at its share.
        return std::get<AddressSlots::Refusal>(slots.admit("10.0.0.1")).first;
    };
    {
        const auto held = slots.admit("10.0.0.1");
        EXPECT_TRUE(firstRefusal());
        EXPECT_FALSE(firstRefusal());
    }
    // Once `held` is destroyed the address holds none, so it is admitted again and the
    // first-refusal flag is reset.
    const auto heldAgain = slots.admit("10.0.0.1");
    EXPECT_TRUE(firstRefusal());
}

// IPv6 text is lowercased and cut to its /64. Zone-scoped, IPv4 and unparsable text comes back
// unchanged.
TEST(AddressBlock, AnIPv6AddressIsLimitedAsItsSlash64AndOthersAsThemselves) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"203.0.113.7", "203.0.113.7"},
        {"fe80::1%eth0", "fe80::1%eth0"},
        {"unknown", "unknown"},
        {"", ""},
    };
    for (const auto& [address, block] : cases)
        EXPECT_EQ(addressBlockOf(address), block) << address;
}

TEST(AddressSlots, CountsTheAddressesOfOneIPv6Slash64AsOneClient) {
    // Three exempt connections pass a share of 2. They do not count against their /64: ::2 and ::3
    // are still admitted, and ::4 is refused as the block's third.
    AddressSlots slots({.total = 10, .perAddress = 2, .keptForNewAddresses = 0}, {"2001:db8:9::1"});
    const auto first = slots.admit("2001:db8:1:2::1");
    const auto second = slots.admit("2001:db8:1:2::2");
    EXPECT_STREQ(reasonOf(slots.admit("2001:db8:1:2:ffff::3")), "address_holds_its_share");
    const auto otherBlock = slots.admit("2001:db8:1:3::1");
    EXPECT_EQ(reasonOf(otherBlock), nullptr);
    // A trusted proxy is exempt by its own address, not by its block's neighbours.
    std::vector<std::variant<AddressSlots::Slot, AddressSlots::Refusal>> proxied;
    for (int i = 0; i < 3; ++i)
        proxied.push_back(slots.admit("2001:db8:9::1"));
    EXPECT_EQ(reasonOf(proxied.back()), nullptr);
    const auto neighbour = slots.admit("2001:db8:9::2");
    const auto neighbour2 = slots.admit("2001:db8:9::3");
    EXPECT_STREQ(reasonOf(slots.admit("2001:db8:9::4")), "address_holds_its_share");
}
