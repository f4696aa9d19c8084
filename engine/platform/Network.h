#pragma once
// Whether the machine has a network connection, as far as its interfaces can tell. This is a
// link check, not a server check: a connected interface says nothing about the internet behind it.
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

const char* NetworkReachabilityName(NetworkReachability r);

struct NetworkInterfaceInfo {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasIpAddress = false;  // an IPv4 or IPv6 address
};

// Any interface that is up, running, not loopback and has an address counts. Mobile-modem
// interfaces (rmnet*, wwan*, ccmni*, pdp_ip*) count as carrier data unless a local one is there too.
NetworkReachability ClassifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces);

// The machine's interfaces, one entry per name (addresses of the same interface are merged).
// Empty when the list cannot be read.
std::vector<NetworkInterfaceInfo> ListNetworkInterfaces();

}  // namespace engine
