// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phones as players' keys: a small web server the game opens on the
// local network when the players ask for it. A phone that opens the address
// gets the game's own page, takes a free player slot and becomes that slot's
// key. The server runs on one thread of its own, which waits only for the
// network and never blocks on it (phones/service.h decides everything), and
// it never waits for the main loop:
// what the phones ask arrives through PhoneQueue() (phones/queue.h); what the
// game shows them goes the other way through PublishPhoneView, which never
// waits for the network.
#include <string>

#include "phones/clipanswer.h"

#include "phones/service.h"

// Where the players chose the phones to listen (the settings): an IPv4
// address, empty for the one LocalNetworkAddress finds, and a port, 0 for
// one the system picks.
inline std::string PhonesHostChosen;
inline int PhonesPortChosen = 0;
// The clips of this run's matches that the phones may take (the game's; none
// when unset). Called on the server's thread.
inline tcliplist (*PhoneClipsHook)() = nullptr;

// Starts the server with a new token on the local network's address and a
// port the system picks (or the chosen ones). False with the reason in *error (English) when it
// cannot; the game plays on without phones. `returning`: the seats the last
// ClosePhones kept, which their phones get back (with their keys) for
// SeatGraceMs.
bool OpenPhones(std::string* error, const tseats* returning = nullptr);
// Stops the server: every page is told that the phones are closed, then its
// connection is. The seats held then go into *kept.
void ClosePhones(tseats* kept = nullptr);
bool PhonesOpen();
// The address to scan, "HTTP://host:port/TOKEN" in capitals so the QR code
// stays small; and the same for reading, "http://host:port/TOKEN".
std::string PhonesCodeText();
std::string PhonesAddress();

// The main loop's view of the game; cheap when nothing changed.
void PublishPhoneView(const tphoneview& view);
// A phone's press is the game's input record {tsource::Phone, slot, slot}
// (platform/input.h), pushed only while a match is shown. Once the main loop
// has handled it, this tells the phone of `slot` that its oldest press was
// carried out at firedMs (ms since 1970) and fired `shots` of its figures;
// the page keeps the figures with the touch's own time, for the latency
// benchmark and the tests.
void AnswerPhonePress(int slot, double firedMs, int shots);
// Presses the main loop threw away unhandled (the freeze after a decided
// match drops them) must not be answered for later ones: called when the
// match is left.
void ForgetPhonePresses();

// The system's wall clock in ms since 1970, the clock a page's touch times
// are read on.
double WallClockMs();
