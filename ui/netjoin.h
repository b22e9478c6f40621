// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The join screen, opened from the main menu: the host's address (with an
// optional ":PORT") and the join code the host's screen shows, typed; games
// on the same local network are listed while the screen is open and one can
// be picked to fill in the address. Enter hands both to the game's joining.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "net/lan.h"
#include "platform/input.h"

// Set at start-up by the game: starts joining the network game at address:port with the
// code as typed; what follows shows on the screens (the join screen stays until then).
inline void (*JoinNetworkGame)(const std::string& address, uint16_t port, const std::string& code) = nullptr;
// What the joining is doing now, in the player's language ("" while nothing): shown on the join
// screen, with the refusal's reason when the host said no.
inline std::string (*NetJoinProgress)() = nullptr;
// Esc on the join screen while joining: gives it up.
inline void (*CancelNetworkJoin)() = nullptr;

// Opens the screen (and the local network's listing with it).
void BeginNetJoin();
// Closes the listing; the screen itself is left by the caller.
void EndNetJoin();
// A press on the join screen; MenuResult -1 when it is left for the main menu.
void NetJoinKey(const tinput& in);
// A typed character (Windows-1250) goes into the field being typed.
void NetJoinChar(uint8_t ch);
// Asks the local network again when its time has come and takes the answers;
// called every frame while the screen is open.
void NetJoinPoll();
void DrawNetJoin(TCanvas& canvas);

// An address as a person types it: a host's name or IPv4 address, and a
// port after a colon (the game's own when none is typed). None when it
// cannot be one.
struct tjoinaddress {
    std::string host;
    uint16_t port = 0;
    bool operator==(const tjoinaddress&) const = default;
};
std::optional<tjoinaddress> ParseJoinAddress(const std::string& typed);

// What the screen holds. The rows are the address, the code, then the games
// listed from the local network.
constexpr int32_t NetJoinAddressRow = 0, NetJoinCodeRow = 1, NetJoinFirstListed = 2;
struct tnetjoinscreen {
    std::string address, code;  // as typed
    int32_t row = NetJoinAddressRow;
    std::vector<tlanhost> listed;
    std::vector<uint32_t> heard;  // when each listed game answered last
    std::string problem;          // what the screen found wrong with what was typed, in the player's language
    bool joining = false;         // the game's joining was started and not given up since
    uint32_t lastQuery = 0;
};
inline tnetjoinscreen NetJoin;

// The local network's answers as they come, at `now` on the game's clock:
// new games join the end of the list, games silent for a while leave it.
void NetJoinHeard(const std::vector<tlanhost>& answers, uint32_t now);
// Opens the listing's socket on the game's port: set by the game at start,
// and by a test inside a network of its own. While it is null nothing is
// sent, so no other test broadcasts by opening the screen.
inline std::unique_ptr<tlanscan> (*OpenLanScan)(uint16_t port) = nullptr;
// Queries go out this often while the screen is open; a game that missed
// three answers in a row is taken off the list.
constexpr uint32_t NetJoinQueryMs = 1000, NetJoinForgetMs = 3500;
