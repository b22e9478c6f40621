// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages PCs of one network game send each other, and their readers.
// Every reader takes bytes straight off the network: it checks each field
// against its range and fails the whole message on anything out of place.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t NetMagic = 0x4B444C48;  // "HLDK"
constexpr uint8_t NetProtocol = 2;
constexpr uint16_t NetDefaultPort = 27960;
// PCs that play (the host is peer 0), and PCs that only watch.
constexpr int MaxPeers = 10, MaxWatchers = 10;
constexpr int NetSlots = 10;
// Presses of one PC in one timer event; more are dropped (ten a second per
// key is more than a finger does).
constexpr int MaxPressesPerTic = 16;
// Timer events of inputs one message carries again and again until acked.
constexpr int RedundantTics = 16;
// No message is larger (one datagram on any link).
constexpr size_t MaxMessageBytes = 1200;
constexpr size_t MaxNameBytes = 15, MaxVersionBytes = 32, MaxCodeBytes = 24, MaxPcNameBytes = 15;

enum class tnetmsg : uint8_t {
    hello = 1,
    refuse,
    welcome,
    lineup,
    claim,
    seat,
    start,
    inputs,
    leave,
};

enum class trefusal : uint8_t {
    wrongCode = 1,
    version,      // names the host's version
    data,         // the data files differ
    full,
    tooManyTries,
    matchRunning, // a player may join only between matches
};

struct thello {
    std::string version;  // the game's
    uint64_t dataHash = 0;
    std::string code;
    std::string pcName;
};

struct trefuse {
    trefusal reason = trefusal::wrongCode;
    std::string hostVersion;  // with `version` only
};

struct twelcome {
    uint8_t peer = 0;  // 1..MaxPeers-1 plays; MaxPeers.. watches
};

struct tlineslot {
    bool active = false;
    uint8_t peer = 0;  // the PC it plays from
    uint8_t side = 1;  // 1 police, 2 crook
    std::string name;  // Windows-1250
};

struct tlineup {
    uint8_t mode = 6, room = 1;  // room 3: the tour of both
    std::array<tlineslot, NetSlots> slots;
};

// A player on a PC pressed his key (the PC's own slot 1..10 of that key)
// on the set-up screen: he wants a slot, with his name and side.
struct tclaim {
    uint8_t localKey = 1;
    bool take = true;  // false: gives the slot back
    uint8_t side = 1;
    std::string name;  // Windows-1250
};

struct tseat {
    uint8_t localKey = 1;
    uint8_t slot = 0;  // 0: no free slot
};

struct tstart {
    uint32_t seed = 0;
    uint8_t mode = 6, room = 1;
};

// One PC's part of one timer event: the presses of its own slots in the
// order they came, and from the host the steps the clock asked for and Esc.
struct tnetinput {
    uint8_t steps = 0;
    bool abort = false;
    uint8_t count = 0;
    std::array<uint8_t, MaxPressesPerTic> slots{};
    bool operator==(const tnetinput& o) const {
        if (steps != o.steps || abort != o.abort || count != o.count) return false;
        for (int i = 0; i < count; ++i)
            if (slots[size_t(i)] != o.slots[size_t(i)]) return false;
        return true;
    }
};

struct tinputblock {
    uint8_t source = 0;
    int32_t first = 1;  // the timer event of inputs[0]
    std::vector<tnetinput> inputs;
};

// Presses of an event that is not over yet on its PC: more may follow, so
// the receiver takes them as its guess of that PC's input, never as the input.
struct tinputhint {
    uint8_t source = 0;
    int32_t tic = 1;
    uint8_t count = 1;
    std::array<uint8_t, MaxPressesPerTic> slots{};
};

// Per source (ascending, each once) a timer event.
using tpersource = std::vector<std::pair<uint8_t, int32_t>>;

// Most messages say only "nothing pressed" and where everybody is, so the
// times are 16 bits (ms, wrapping), the events are written as distances
// from the sender's, and every part but the first three is there only when
// it says something.
struct tinputs {
    uint32_t sendTime = 0, echoTime = 0;  // ms on the sender's and the receiver's clock, low 16 bits (echo 0: none)
    uint16_t echoDelay = 0;               // ms the echoed time waited at the sender, at most 255
    int32_t senderTic = 0;                // the last timer event the sender ran
    int32_t checkTic = 0;                 // the first settled timer event of `checks` (0: none)
    std::vector<uint32_t> checks;         // checksums of the match after checkTic, checkTic + 1, ...
    tpersource acks;                      // per source: all its inputs up to here arrived
    tpersource gone;                      // PCs that left, and their last timer event
    std::vector<tinputblock> blocks;
    // These sources' usual input (no press; the host's one step) from where
    // the receiver is up to quietUpTo, a bit each.
    uint32_t quietSources = 0;
    int32_t quietUpTo = 0;
    std::vector<tinputhint> hints;
};
// Checksums one message carries at most.
constexpr size_t MaxChecks = 16;

struct tleave {
    uint8_t reason = 0;
};

std::vector<uint8_t> WriteHello(const thello& m);
std::vector<uint8_t> WriteRefuse(const trefuse& m);
std::vector<uint8_t> WriteWelcome(const twelcome& m);
std::vector<uint8_t> WriteLineup(const tlineup& m);
std::vector<uint8_t> WriteClaim(const tclaim& m);
std::vector<uint8_t> WriteSeat(const tseat& m);
std::vector<uint8_t> WriteStart(const tstart& m);
std::vector<uint8_t> WriteInputs(const tinputs& m);
std::vector<uint8_t> WriteLeave(const tleave& m);

// The kind of a message, from its first byte (none for an unknown one).
std::optional<tnetmsg> MessageKind(std::span<const uint8_t> bytes);
std::optional<thello> ReadHello(std::span<const uint8_t> bytes);
std::optional<trefuse> ReadRefuse(std::span<const uint8_t> bytes);
std::optional<twelcome> ReadWelcome(std::span<const uint8_t> bytes);
std::optional<tlineup> ReadLineup(std::span<const uint8_t> bytes);
std::optional<tclaim> ReadClaim(std::span<const uint8_t> bytes);
std::optional<tseat> ReadSeat(std::span<const uint8_t> bytes);
std::optional<tstart> ReadStart(std::span<const uint8_t> bytes);
std::optional<tinputs> ReadInputs(std::span<const uint8_t> bytes);
std::optional<tleave> ReadLeave(std::span<const uint8_t> bytes);
