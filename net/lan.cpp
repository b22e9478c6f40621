// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/lan.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "content/roster.h"
#include "net/wire.h"

namespace {
// Finds hosts on the local network with two small datagrams that differ in their fifth byte. The
// scanner broadcasts a padded query from a non-blocking socket. A host turns it into an answer
// with its free slots and name, and the scanner later collects the answers into a list that lasts
// between calls.
constexpr char QueryMagic[] = "HLDK?";
constexpr char AnswerMagic[] = "HLDK!";
// Room for the longest answer: a query is padded to this, so an answer is
// never larger than what asked for it.
constexpr size_t QueryBytes = 32;
}  // namespace

std::vector<uint8_t> LanQuery() {
    std::vector<uint8_t> q(QueryBytes, 0);
    std::memcpy(q.data(), QueryMagic, 5);
    return q;
}

bool IsLanQuery(std::span<const uint8_t> bytes) {
    // The size is checked first, so memcmp never reads past a short datagram.
    return bytes.size() == QueryBytes && std::memcmp(bytes.data(), QueryMagic, 5) == 0;
}

std::vector<uint8_t> LanAnswer(std::span<const uint8_t> query, const std::string& name, uint8_t freeSlots) {
    if (!IsLanQuery(query)) return {};
    twirewriter w;
    for (int i = 0; i < 5; ++i) w.U8(uint8_t(AnswerMagic[i]));
    w.U8(freeSlots);
    w.Text(name.substr(0, MaxNameLength));
    // An answer longer than the query is dropped whole, not cut, so the reader never sees a broken
    // name.
    return w.bytes.size() <= query.size() ? w.bytes : std::vector<uint8_t>{};
}

std::optional<tlanhost> ReadLanAnswer(std::span<const uint8_t> bytes) {
    twirereader r(bytes);
    for (int i = 0; i < 5; ++i)
        if (r.U8() != uint8_t(AnswerMagic[i])) return std::nullopt;
    tlanhost h;
    h.freeSlots = uint8_t(r.U8In(0, SlotCount));
    h.name = r.Text(size_t(MaxNameLength));
    // Bytes left over after the name make the answer invalid, as does a name that is not plain.
    if (!r.AtEnd() || !PlainName(h.name)) return std::nullopt;
    return h;
}

std::unique_ptr<tlanscan> tlanscan::Open(uint16_t port) {
    std::unique_ptr<tlanscan> s(new tlanscan);
    s->port = port;
    s->fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // On failure the unique_ptr destroys the object, and its destructor closes the socket if one
    // was opened.
    if (s->fd < 0 || setsockopt(s->fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) return nullptr;
    return s;
}

tlanscan::~tlanscan() {
    if (fd >= 0) close(fd);
}

int32_t tlanscan::Query() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    std::vector<uint8_t> q = LanQuery();
    int32_t sent = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) ||
            !(i->ifa_flags & IFF_UP) || !i->ifa_broadaddr)
            continue;
        sockaddr_in to;
        std::memcpy(&to, i->ifa_broadaddr, sizeof to);
        to.sin_port = htons(port);
        // Counts only the networks that took the whole query; one that fails does not stop the
        // others.
        if (sendto(fd, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == ssize_t(q.size())) ++sent;
    }
    freeifaddrs(list);
    return sent;
}

std::vector<tlanhost> tlanscan::Answers() {
    uint8_t buf[64];
    sockaddr_in from;
    socklen_t len = sizeof from;
    // recvfrom overwrites len with the sender's address size, so it is reset before each call.
    // With nothing left to read the call returns -1 and the loop ends.
    for (ssize_t n; (n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0; len = sizeof from) {
        std::optional<tlanhost> h = ReadLanAnswer(std::span<const uint8_t>(buf, size_t(n)));
        if (!h) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        // The address comes from the datagram's sender, not from its contents.
        h->address = text;
        h->port = ntohs(from.sin_port);
        // A host is known by address and port, so a repeated answer updates its name and free
        // slots in place.
        auto same = [&](const tlanhost& o) { return o.address == h->address && o.port == h->port; };
        auto it = std::find_if(found.begin(), found.end(), same);
        if (it != found.end())
            *it = *h;
        else
            found.push_back(*h);
    }
    return found;
}
