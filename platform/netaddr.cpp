// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/netaddr.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>

namespace {
// Takes the address in host byte order; a lower rank is preferred, and *rank stays untouched on
// false.
bool PrivateAddress(uint32_t a, int* rank) {
    if ((a >> 16) == 0xC0A8) *rank = 0;           // 192.168/16
    else if ((a >> 24) == 10) *rank = 1;          // 10/8
    else if ((a >> 20) == 0xAC1) *rank = 2;       // 172.16/12
    else return false;
    return true;
}

bool VirtualBridge(const std::string& name) {
    // rfind from position 0 can match only at the start, so br-1a matches but br0 does not.
    for (const char* p : {"docker", "veth", "br-", "virbr", "vmnet", "vboxnet", "lxc", "lxd", "podman", "cni"})
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

}  // namespace

std::string LocalNetworkAddress(const char* environmentName, const std::string& chosen) {
    if (const char* host = environmentName && *environmentName ? std::getenv(environmentName) : nullptr; host && *host)
        return host;
    if (!chosen.empty()) return chosen;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "127.0.0.1";
    std::string best, other;
    int bestRank = 99;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs may leave ifa_addr null, so that is tested before the family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        int rank = 0;
        const bool bridge = i->ifa_name && VirtualBridge(i->ifa_name);
        // A bridge with a private address also lands in the else branch, which therefore tests
        // bridge again.
        if (PrivateAddress(ntohl(in->sin_addr.s_addr), &rank) && !bridge) {
            // Strictly less: of two addresses with equal rank the one listed first stays.
            if (rank < bestRank) best = text, bestRank = rank;
        } else if (other.empty() && !bridge) {
            other = text;
        }
    }
    freeifaddrs(list);
    if (!best.empty()) return best;
    if (!other.empty()) return other;
    return "127.0.0.1";
}
