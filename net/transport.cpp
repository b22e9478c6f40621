// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/transport.h"

#include <enet/enet.h>

#include <map>


#include "net/lan.h"
#include "net/protocol.h"

namespace {
constexpr size_t Channels = 2;
// The channels are sequenced apart, so a reliable message being sent again does not hold up the
// inputs.
constexpr uint8_t ReliableChannel = 0, InputChannel = 1;
// Playing PCs, watchers, and a few greetings under way.
constexpr size_t MaxLinks = MaxPeers + MaxWatchers + 4;

// The static runs enet_initialize once per process. A failure is remembered as well, and later
// calls do not try again.
bool Initialised() {
    static const bool ok = enet_initialize() == 0;
    return ok;
}

// The host goes in the upper bits and the port in the low 16; Connect takes them apart the same
// way. The host is widened first, since a shift within 32 bits would lose its top half.
uint64_t AddressOf(const ENetAddress& a) { return uint64_t(a.host) << 16 | a.port; }

struct tlinkrate {
    uint32_t second = 0, count = 0;
};

// What each listening host answers a query with. ENet hands its callback
// only the host, so the answer is looked up by it.
struct tlanreply {
    std::string name;
    uint8_t freeSlots = 0;
    tlinkrate rate;
};
// Shared by all hosts in the process. An entry is made by AnswerLanQueries and removed when its
// tenethost goes.
std::map<const ENetHost*, tlanreply>& LanReplies() {
    static std::map<const ENetHost*, tlanreply> replies;
    return replies;
}
constexpr uint32_t LanAnswersPerSecond = 20;

// ENet calls this for each raw datagram before reading it as its own protocol. Returning 0 passes
// the datagram on to ENet; returning 1 uses it up, which is also what happens to a query that gets
// no answer.
int InterceptLanQuery(ENetHost* host, ENetEvent*) {
    std::span<const uint8_t> in(host->receivedData, host->receivedDataLength);
    if (!IsLanQuery(in)) return 0;
    auto it = LanReplies().find(host);
    if (it == LanReplies().end()) return 1;
    tlinkrate& rate = it->second.rate;
    uint32_t second = enet_time_get() / 1000;
    if (rate.second != second) rate = {second, 0};
    // The count starts again with each whole second, so the 21st query within one is swallowed
    // unanswered.
    if (++rate.count > LanAnswersPerSecond) return 1;
    std::vector<uint8_t> answer = LanAnswer(in, it->second.name, it->second.freeSlots);
    if (answer.empty()) return 1;
    ENetBuffer buffer{answer.data(), answer.size()};
    // Goes straight out of the socket to the asker, who has no ENet connection and takes up no
    // link.
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}
}  // namespace

// Owns the ENet host. A link is the index of a peer in ENet's fixed array, so its number is used
// again by a later connection once the first is closed.
struct tenethost {
    ENetHost* enet = nullptr;
    std::vector<tlinkrate> rates = std::vector<tlinkrate>(MaxLinks);
    ~tenethost() {
        if (!enet) return;
        // A later host could be allocated at the same address and would otherwise find this one's
        // name and slots.
        LanReplies().erase(enet);
        enet_host_destroy(enet);
    }
    int32_t Link(const ENetPeer* peer) const { return int32_t(peer - enet->peers); }
    // Null for a number out of range, including the -1 of a failed Connect, which turns Send and
    // Close into no-ops.
    ENetPeer* Peer(int32_t link) const {
        return link >= 0 && size_t(link) < enet->peerCount ? &enet->peers[link] : nullptr;
    }
};

// Both ends: the library started, the address read, a host made (bound to
// the address when listening, to any port when dialling) with our limits.
std::unique_ptr<tnettransport> tnettransport::Open(const std::string& address, uint16_t port, bool listen,
                                                   std::string& error) {
    if (!Initialised()) {
        error = "the network library did not start";
        return nullptr;
    }
    ENetAddress at{};
    if (enet_address_set_host_ip(&at, address.c_str()) != 0) {
        error = "not an address: " + address;
        return nullptr;
    }
    at.port = port;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<tnettransport> t(new tnettransport);
    t->host = std::make_unique<tenethost>();
    // A PC that dialled a host may also link to the host's other guests.
    t->host->enet = enet_host_create(listen ? &at : nullptr, MaxLinks, Channels, 0, 0);
    // enet_host_connect only begins the attempt, so success here does not mean that anybody
    // answered. On failure `t` cleans up whatever was made.
    if (!t->host->enet || (!listen && !enet_host_connect(t->host->enet, &at, Channels, 0))) {
        error = (listen ? "cannot listen on " : "cannot reach ") + address + ":" + std::to_string(port);
        return nullptr;
    }
    // Set before the host is first serviced, so no packet comes in under ENet's larger defaults.
    t->host->enet->maximumPacketSize = MaxMessageBytes;
    t->host->enet->maximumWaitingData = 64 * MaxMessageBytes;
    return t;
}

std::unique_ptr<tnettransport> tnettransport::Listen(const std::string& address, uint16_t port, std::string& error) {
    return Open(address, port, true, error);
}

std::unique_ptr<tnettransport> tnettransport::Dial(const std::string& address, uint16_t port, std::string& error) {
    return Open(address, port, false, error);
}

// Defined here because tenethost is incomplete in the header and unique_ptr needs the whole type
// to delete it.
tnettransport::~tnettransport() = default;

// Asks the socket itself, since after listening on port 0 only the system knows which port it
// picked.
uint16_t tnettransport::Port() const {
    ENetAddress a{};
    if (enet_socket_get_address(host->enet->socket, &a) != 0) return 0;
    return a.port;
}

// Drops the message silently if the link is not connected or the message is too long. Otherwise it
// is only queued, and goes out with a later Poll.
void tnettransport::Send(int32_t link, std::span<const uint8_t> bytes, bool reliable) {
    ENetPeer* peer = host->Peer(link);
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED || bytes.size() > MaxMessageBytes) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    // ENet owns the packet once it is queued; if queueing fails it is still ours to destroy.
    if (p && enet_peer_send(peer, reliable ? ReliableChannel : InputChannel, p) != 0) enet_packet_destroy(p);
}

// Only the first call may wait; the loop then takes the events already queued. The flush at the
// end sends what is still queued without waiting for the next Poll.
std::vector<tnetevent> tnettransport::Poll(uint32_t waitMs) {
    std::vector<tnetevent> out;
    ENetEvent e;
    int got = enet_host_service(host->enet, &e, waitMs);
    while (got > 0) {
        tnetevent ev;
        ev.link = host->Link(e.peer);
        ev.address = AddressOf(e.peer->address);
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                ev.kind = tnetevent::tkind::connected;
                // The slot may have served an earlier connection, whose count must not weigh on
                // this one.
                host->rates[size_t(ev.link)] = {};
                out.push_back(std::move(ev));
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                ev.kind = tnetevent::tkind::closed;
                out.push_back(std::move(ev));
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                tlinkrate& rate = host->rates[size_t(ev.link)];
                uint32_t second = enet_time_get() / 1000;
                if (rate.second != second) rate = {second, 0};
                // Too many, or too large: dropped unread.
                if (++rate.count <= MaxMessagesPerSecond && e.packet->dataLength <= MaxMessageBytes) {
                    ev.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                    out.push_back(std::move(ev));
                }
                // A received packet belongs to the caller, so it is destroyed whether its bytes
                // were copied or not.
                enet_packet_destroy(e.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        got = enet_host_check_events(host->enet, &e);
    }
    enet_host_flush(host->enet);
    return out;
}

int32_t tnettransport::Connect(uint64_t address) {
    ENetAddress at{};
    at.host = uint32_t(address >> 16);
    at.port = uint16_t(address & 0xFFFF);
    // Null when every peer is in use. The link number is valid at once, but Send drops messages
    // until the `connected` event.
    ENetPeer* peer = enet_host_connect(host->enet, &at, Channels, 0);
    return peer ? host->Link(peer) : -1;
}

void tnettransport::Close(int32_t link) {
    // Lets ENet deliver what is already queued before it disconnects.
    if (ENetPeer* peer = host->Peer(link)) enet_peer_disconnect_later(peer, 0);
}

uint64_t tnettransport::SentBytes() const {
    return uint64_t(host->enet->totalSentData) + 28 * uint64_t(host->enet->totalSentPackets);
}

uint64_t tnettransport::ReceivedBytes() const {
    return uint64_t(host->enet->totalReceivedData) + 28 * uint64_t(host->enet->totalReceivedPackets);
}

uint32_t tnettransport::RoundTripMs(int32_t link) const {
    ENetPeer* peer = host->Peer(link);
    return peer ? peer->roundTripTime : 0;
}

// A repeated call replaces the name and slots but keeps the entry's rate count. Answers go out
// only while Poll runs, since ENet calls the intercept from there.
void tnettransport::AnswerLanQueries(const std::string& name, uint8_t freeSlots) {
    tlanreply& r = LanReplies()[host->enet];
    r.name = name;
    r.freeSlots = freeSlots;
    host->enet->intercept = InterceptLanQuery;
}
