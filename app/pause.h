// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A live match held: no world step is taken, the picture it was held on
// stays with the pause over it, and when it goes on the world takes up
// exactly where it stood, the time it stood left out of its clock.
#include <cstdint>

#include "gfx/surface.h"
#include "platform/input.h"

bool MatchPaused();
// Holds the match from now; `shown` is the picture on screen, kept to stand under the pause.
void PauseMatch(const TBitmap* shown);
// Lets it go on: the time it stood is left out of the clock's edge.
void ResumeMatch();
// A new match starts unheld, its clock the real one.
void ForgetPause();
// The keys that hold a match and let it go on: Pause, P (every laptop has
// it, no player's key is P, and it already holds a match watched again) and
// a pad's Start. Enter lets a held match go on as well.
bool IsPauseInput(const tinput& in);
// The phone of a player in the live match dropped: with the setting on, the
// match is held until every such phone is back (or a key lets it go on).
void PhoneDroppedInMatch(int slot);
void PhoneBackInMatch(int slot);
// The held picture, dimmed, with the pause over it, into picture.
void DrawPausedPicture(TBitmap& picture, TCanvas& canvas);
