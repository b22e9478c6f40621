// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Datagrams between PCs over UDP (ENet): a reliable, ordered channel for
// the greeting and the set-up, and an unreliable one for a match's inputs,
// which repeat themselves. Every message that comes in is bounded in size
// and in rate per connection before anybody reads it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct tnetevent {
    enum class tkind : uint8_t { connected, received, closed } kind = tkind::received;
    int32_t link = 0;
    uint64_t address = 0;  // IPv4 address and port, for limits per address
    std::vector<uint8_t> bytes;
};

struct tenethost;

class tnettransport {
public:
    // Listens on `address` (an IPv4 address; "127.0.0.1" in tests) and
    // `port` (0: any free one); says why not in `error`.
    static std::unique_ptr<tnettransport> Listen(const std::string& address, uint16_t port, std::string& error);
    // Connects to a host; the connection is up with its `connected` event.
    static std::unique_ptr<tnettransport> Dial(const std::string& address, uint16_t port, std::string& error);
    ~tnettransport();

    uint16_t Port() const;
    void Send(int32_t link, std::span<const uint8_t> bytes, bool reliable);
    // What happened since the last call, waiting at most `waitMs` for it.
    std::vector<tnetevent> Poll(uint32_t waitMs = 0);
    // Connects to another PC as well (an address as tnetevent gives it); the
    // link is up with its `connected` event. -1 when no link is free.
    int32_t Connect(uint64_t address);
    // Closes a connection: its `closed` event follows.
    void Close(int32_t link);
    uint32_t RoundTripMs(int32_t link) const;
    // Bytes sent so far, ENet's own headers and acknowledgements included,
    // and 28 a datagram for UDP and IP.
    uint64_t SentBytes() const;
    // Bytes that came, counted the same way.
    uint64_t ReceivedBytes() const;
    // Answers the join screens' queries on the local network, on this same
    // port, with this name and number of free slots (updated by calling
    // again).
    void AnswerLanQueries(const std::string& name, uint8_t freeSlots);

private:
    tnettransport() = default;
    static std::unique_ptr<tnettransport> Open(const std::string& address, uint16_t port, bool listen,
                                               std::string& error);
    std::unique_ptr<tenethost> host;
};

// Messages a connection may send per second before the rest are dropped.
constexpr uint32_t MaxMessagesPerSecond = 120;
