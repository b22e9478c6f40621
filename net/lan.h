// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Network games on the same local network, found by themselves: the join
// screen sends a query to the broadcast address of every network this PC
// is on, on the game's port, and every host there answers with its name
// and its free slots; nothing else, and never more bytes than the query
// had. Queries go out only while that screen is open.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct tlanhost {
    std::string address;  // dotted IPv4
    uint16_t port = 0;
    std::string name;     // Windows-1250
    uint8_t freeSlots = 0;
};

std::vector<uint8_t> LanQuery();
bool IsLanQuery(std::span<const uint8_t> bytes);
// A host's answer to a query (empty when the bytes are none).
std::vector<uint8_t> LanAnswer(std::span<const uint8_t> query, const std::string& name, uint8_t freeSlots);
std::optional<tlanhost> ReadLanAnswer(std::span<const uint8_t> bytes);

// The join screen's side: one socket, queries out, answers in.
class tlanscan {
public:
    static std::unique_ptr<tlanscan> Open(uint16_t port);
    ~tlanscan();
    // Sends one query to every network's broadcast address.
    int32_t Query();
    // The answers that came, each host once.
    std::vector<tlanhost> Answers();
    // The next Answers() has only the hosts that answer from now on.
    void Forget() { found.clear(); }

private:
    tlanscan() = default;
    int fd = -1;
    uint16_t port = 0;
    std::vector<tlanhost> found;
};
