// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The join screen, opened from the main menu: the host's address (with an
// optional ":PORT") and the join code the host's screen shows, typed; games
// on the same local network are listed while the screen is open and one can
// be picked to fill in the address. Enter hands both to the game's joining.
#include <cstdint>
#include <string>

#include "gfx/surface.h"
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
