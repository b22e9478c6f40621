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
    // Between the PCs of the game in the game's screens.
    view = 10,     // the host's screen, which the others follow
    pauseAsk,      // a PC asks the host to hold the match, or to let it go on
    matchInputs,   // a match's inputs, with the number of the match they belong to
    peerLinks,     // the host tells its guests where the others are, and the game's token
    peerGreet,     // a guest linking to another shows the token
    // From the host to a PC that watches a running match.
    watchBegin = 20,  // which match, and the value it comes in pieces of
    watchPiece,
    watchCommands,    // settled timer events since
    watchEnd,         // the match's last timer event
};

enum class trefusal : uint8_t {
    wrongCode = 1,
    version,      // names the host's version
    data,         // the data files differ
    full,
    tooManyTries,
    matchRunning, // a player may join only between matches, and every place to watch is taken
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
    // The figures' colours are part of the match: every PC plays the host's set.
    bool colourBlind = false;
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

// A watcher's start: the match as it stood after the settled timer event
// `tic` (0: before the first), `bytes` long in pieces that follow in order,
// the whole checked by its checksum before it is loaded.
struct twatchbegin {
    uint16_t match = 0;  // the game's number of the match
    int32_t tic = 0;
    uint32_t bytes = 0;
    uint64_t checksum = 0;
    // The figures' colours are the match's: the watcher takes the host's set.
    bool colourBlind = false;
};
constexpr size_t WatchPieceBytes = MaxMessageBytes - 16;
// The largest match value a watcher takes (the world checks it exactly).
constexpr uint32_t MaxWatchValueBytes = 1u << 20;

struct twatchpiece {
    uint32_t at = 0;  // where in the value it goes
    std::vector<uint8_t> bytes;
};

// One settled timer event as every PC ran it.
struct twatchcommand {
    uint8_t steps = 0;
    bool abort = false;
    std::vector<uint8_t> presses;  // slots, in the order they ran
    bool operator==(const twatchcommand&) const = default;
};
constexpr size_t MaxWatchPresses = size_t(MaxPeers) * MaxPressesPerTic;

struct twatchcommands {
    int32_t first = 1;  // the timer event of commands[0]
    std::vector<twatchcommand> commands;
    // The host's checksum of the match after the last of them (0: none).
    uint64_t checksum = 0;
};

struct twatchend {
    int32_t lastTic = 0;
    uint64_t checksum = 0;  // of the match after it
};

// The screen the host shows; the other PCs show theirs after it.
enum class tnetscreen : uint8_t { menus = 1, setup, carousel, match, results };

struct tview {
    tnetscreen screen = tnetscreen::menus;
    uint8_t mode = 6, room = 1;
    bool paused = false;   // the match is held on every PC
    uint16_t match = 0;    // the number of the match being played or last played
    bool operator==(const tview&) const = default;
};

struct tpauseask {
    bool hold = true;  // false: let it go on
};

// A press goes straight to the other PCs as well as through the host: the
// host tells every guest where the others are (as the host sees them) and
// a token of this network game that a guest's link to another must show.
struct tpeerlinks {
    uint64_t token = 0;
    std::vector<std::pair<uint8_t, uint64_t>> peers;  // peer, IPv4 address << 16 | port
};

struct tpeergreet {
    uint64_t token = 0;
    uint8_t peer = 0;
};

// The inputs of match number `match`; a datagram of an earlier match that
// comes late is told apart and dropped.
struct tmatchinputs {
    uint16_t match = 0;
    std::vector<uint8_t> inputs;  // an inputs message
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
std::vector<uint8_t> WriteWatchBegin(const twatchbegin& m);
std::vector<uint8_t> WriteWatchPiece(const twatchpiece& m);
std::vector<uint8_t> WriteWatchCommands(const twatchcommands& m);
std::vector<uint8_t> WriteWatchEnd(const twatchend& m);
// The bytes a command takes in a watchCommands message.
size_t WatchCommandBytes(const twatchcommand& c);
std::vector<uint8_t> WriteView(const tview& m);
std::vector<uint8_t> WritePauseAsk(const tpauseask& m);
std::vector<uint8_t> WriteMatchInputs(uint16_t match, std::span<const uint8_t> inputs);
std::vector<uint8_t> WritePeerLinks(const tpeerlinks& m);
std::vector<uint8_t> WritePeerGreet(const tpeergreet& m);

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
std::optional<twatchbegin> ReadWatchBegin(std::span<const uint8_t> bytes);
std::optional<twatchpiece> ReadWatchPiece(std::span<const uint8_t> bytes);
std::optional<twatchcommands> ReadWatchCommands(std::span<const uint8_t> bytes);
std::optional<twatchend> ReadWatchEnd(std::span<const uint8_t> bytes);
std::optional<tview> ReadView(std::span<const uint8_t> bytes);
std::optional<tpauseask> ReadPauseAsk(std::span<const uint8_t> bytes);
// The inputs inside are read by ReadInputs when they are given to the match.
std::optional<tmatchinputs> ReadMatchInputs(std::span<const uint8_t> bytes);
std::optional<tpeerlinks> ReadPeerLinks(std::span<const uint8_t> bytes);
std::optional<tpeergreet> ReadPeerGreet(std::span<const uint8_t> bytes);
