/*
 * Checks how a list of network interfaces is reduced to one reachability value, and that the real
 * list is well formed. ClassifyInterfaces takes the list as an argument, so the table needs no
 * network; the last test reads this machine's interfaces and expects no more than a loopback.
 */
#include <gtest/gtest.h>

#include "engine/platform/Network.h"

using namespace engine;

namespace {

// The values fill the struct by position, so the order of the three flags and the address must
// match its fields; swapped bools would still compile.
NetworkInterfaceInfo Iface(const char* name, bool up, bool running, bool loopback, bool address) {
    return {name, up, running, loopback, address};
}

TEST(NetworkReachabilityClassification, Table) {
    struct Case {
        const char* what;
        std::vector<NetworkInterfaceInfo> interfaces;
        NetworkReachability expected;
    };
    const auto lo = Iface("lo", true, true, true, true);
    // An interface counts only when it is up, running, not loopback and has an address; the
    // failing rows each break one of these. Among those that count, a local network wins over a
    // carrier, whatever their order.
    const Case cases[] = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {lo}, NetworkReachability::NotReachable},
        {"ethernet up", {lo, Iface("eth0", true, true, false, true)}, NetworkReachability::ViaLocalAreaNetwork},
        {"cable out (up, not running)", {lo, Iface("eth0", true, false, false, true)}, NetworkReachability::NotReachable},
        {"administratively down", {Iface("wlan0", false, true, false, true)}, NetworkReachability::NotReachable},
        {"no address yet", {Iface("wlan0", true, true, false, false)}, NetworkReachability::NotReachable},
        {"mobile modem", {lo, Iface("wwan0", true, true, false, true)}, NetworkReachability::ViaCarrierDataNetwork},
        {"phone data", {Iface("rmnet_data0", true, true, false, true)}, NetworkReachability::ViaCarrierDataNetwork},
        {"wifi beats carrier", {Iface("rmnet0", true, true, false, true), Iface("wlan0", true, true, false, true)},
         NetworkReachability::ViaLocalAreaNetwork},
        {"carrier down, wifi up", {Iface("wwan0", true, false, false, true), Iface("wlp2s0", true, true, false, true)},
         NetworkReachability::ViaLocalAreaNetwork},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NetworkReachabilityName(ClassifyInterfaces(c.interfaces)), NetworkReachabilityName(c.expected))
            << c.what;
}

TEST(NetworkInterfaces, ListHasOneEntryPerNameAndIncludesLoopback) {
    auto list = ListNetworkInterfaces();
    std::vector<std::string> names;
    for (auto& i : list) names.push_back(i.name);
    // adjacent_find compares neighbours only, so the names are sorted first to bring duplicates
    // together.
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "duplicate interface names";
    // Every Linux machine, container or not, has a loopback interface.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](auto& i) { return i.loopback && i.up; }));
}

}  // namespace
