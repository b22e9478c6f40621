// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phones as a source of the game's input: opening and closing them, and
// on the main thread, carrying out what they asked and telling them what
// the game shows.
#include "phones/queue.h"
#include "platform/input.h"

// --phones: open them as soon as the window is there.
inline bool PhonesAtStart = false;

// Opens the phones; false (with the reason on standard error) when they
// cannot be opened, and the game plays on without them.
bool StartPhones();
// T on the set-up screen: opens the phones, or closes them when open.
void TogglePhones();
// Closes the phones: every page is told so, and the phones' slots switch off
// (outside a match and its results). Opened again, each phone that comes back
// with its key within the grace gets its slot and name back.
void StopPhones();
// Carries out everything the phones asked since the last call, in order, and
// publishes what they are to show. Called by the main loop.
void ServePhones();
// One request, on the screen now shown.
void HandlePhoneAsk(const tphoneask& ask);
// The window's input handler with the phones registered: every record goes
// to FormInput, and a phone's press is answered to its phone once handled.
void FormInputAnsweringPhones(const tinput& in);
