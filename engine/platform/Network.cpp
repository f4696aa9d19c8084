/*
 * Lists the machine's network interfaces and reduces them to one of three answers.
 * ListNetworkInterfaces does the system calls and ClassifyInterfaces works on plain data, so the
 * decision can be run on a made-up list. Where getifaddrs is not compiled in, the list is empty
 * and classifies as NotReachable.
 */
#include "engine/platform/Network.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

#if defined(__unix__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#define QUELT_HAVE_GETIFADDRS 1
#endif

namespace engine {

const char* NetworkReachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ViaCarrierDataNetwork: return "ViaCarrierDataNetwork";
        case NetworkReachability::ViaLocalAreaNetwork: return "ViaLocalAreaNetwork";
    }
    // Reached only for a value outside the enumerators.
    return "NotReachable";
}

namespace {
// rfind with start position 0 can match only at the beginning, which makes it a prefix test:
// "rmnet0" matches, "xrmnet0" does not.
bool IsCarrierInterface(const std::string& name) {
    for (const char* prefix : {"rmnet", "wwan", "ccmni", "pdp_ip"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}
}  // namespace

NetworkReachability ClassifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces) {
    bool carrier = false;
    for (const auto& i : interfaces) {
        if (!i.up || !i.running || i.loopback || !i.hasIpAddress) continue;
        // A usable local interface decides at once, wherever it stands in the list; a carrier one
        // is only remembered, since a local one may still follow.
        if (!IsCarrierInterface(i.name)) return NetworkReachability::ViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces() {
    std::vector<NetworkInterfaceInfo> out;
#ifdef QUELT_HAVE_GETIFADDRS
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Log::Warning(Str("network: cannot list interfaces: ", std::strerror(errno)));
        return out;
    }
    // getifaddrs gives a node per address, so one interface can appear several times; nodes are
    // merged by name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back({a->ifa_name});
            // push_back may move the elements, so the iterator is taken afresh.
            it = out.end() - 1;
        }
        it->up = (a->ifa_flags & IFF_UP) != 0;
        it->running = (a->ifa_flags & IFF_RUNNING) != 0;
        it->loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // Set but never cleared, so a later node without an IP address does not undo an earlier
        // one. ifa_addr can be null.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            it->hasIpAddress = true;
    }
    freeifaddrs(list);
#endif
    return out;
}

}  // namespace engine
