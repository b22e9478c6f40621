// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network game on the game's screens: hosting from the set-up (or
// --host), joining (--join or the join screen), the line-up of every PC on
// the set-up, the guests' screens following the host's, and the match run
// under the network session on every PC.
//
// While a network game is open the roster shows the network's line-up; the
// PC's own names and keys are put aside and come back when it closes, so
// players.cfg never takes the network's.
#include <cstdint>
#include <string>

#include "gfx/surface.h"
#include "platform/input.h"

// --host: open the network game at start and print the line a friend types.
inline bool NetHostAtStart = false;
// --join ADDRESS[:PORT] CODE at start.
inline std::string NetJoinAtStartAddress, NetJoinAtStartCode;
inline uint16_t NetJoinAtStartPort = 0;

bool NetGameOpen();
bool NetHosting();
bool NetGuest();
// The match on show is played over the network.
bool NetMatchLive();
// A match of this PC's own begins (training, while a network game is open).
void LocalMatchBegins();

// Opens the network game on this PC as its host; false (said on standard
// error, and in a box when `box`) when it cannot listen. `printLine` puts
// the line a friend types on standard output.
bool StartNetHost(bool printLine, bool box);
// The set-up's key: opens the network game, or closes it.
void ToggleNetHost();
// Joins the game at address:port with the code as typed.
void StartNetJoin(const std::string& address, uint16_t port, const std::string& code);
// Leaves the network game: the PC's own line-up comes back.
void CloseNetGame();
// What the join is doing now, in the player's language ("" while nothing).
std::string NetJoinProgressText();
// The line a friend types to join, e.g. "hlidka --join 192.168.1.20:27960 ACD47-KMNPQ".
std::string NetJoinLine();

// Called by the main loop at every timer event (`timer`) and picture: takes
// in what came, carries it out on the screens, sends what is due.
void ServeNet(bool timer);

// ---- The screens ----
// A guest waits for the host (the host is in the menus or the carousel, or
// the joining is not done): a screen of its own, drawn and pressed here.
bool NetGuestWaiting();
// A guest's carousel turns with the host's; its keys choose nothing there
// (Esc leaves the network game, as on the waiting screen).
bool NetGuestOnCarousel();
std::string NetCarouselHint();
void DrawNetWaiting(TCanvas& canvas);
void NetWaitingInput(const tinput& in);
// A press on the set-up while the network game is open.
void NetSetupKey(const tinput& in);
// The lines the set-up shows of the network game (UTF-8): where to join, or
// what the joining PC is; empty when none is open.
std::string NetSetupLines();
// Which PC a slot of the line-up plays from (UTF-8), "" outside a network game.
std::string NetSlotFrom(int slot);
// A match panel's key line over the network (ui/status.h PanelKeyLine).
std::string NetPanelKeyLine(int32_t slot);
// The key of this PC that fires a slot of the line-up (0: none).
int NetSlotLocalKey(int slot);
// A note for the host's screens: who left, lately (UTF-8; "" for none).
std::string NetRecentNote();
// The note over the top of the picture.
void DrawNetNote(TCanvas& canvas);

// ---- The match ----
void NetMatchBegins();
void NetMatchTimer();
void NetMatchPress(int32_t slot);
// Esc on a held match (the host) or P and Esc otherwise.
void NetMatchInput(const tinput& in);
// Before a picture between two timer events.
void NetBeforePicture();
double NetStepFraction(uint32_t now);
// The picture stays as it is (the decision's banner) this long; the session
// runs on meanwhile.
void HoldNetPicture(uint32_t ms);
bool NetPictureHeld();
// The world ended the match: the results once the banner has stood.
void NetMatchEnded();
// The results' choices are the host's.
bool NetResultsChoosable();
