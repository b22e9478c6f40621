// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Characters: every figure on the floor, a player's or a computer's. A figure
// stands on one foot and swings the other round it towards his heading; the
// recoil of his pistol is the only thing that steers him. His step as a whole
// (turn, pistol, aim, contacts) is world/step.h.
#include <cstdint>

#include "world/state.h"
#include "world/tuning.h"

// owner 1..10: a player's slot; -1 a computer policeman; -2 a computer crook.
void AddChar(int32_t x, int32_t y, int32_t owner);
void ResetChar(int32_t index, int32_t x, int32_t y);
void HitChar(tchar& ch, int32_t damage, int32_t attacker);
void AddPlayerScore(tchar& ch, int32_t points);

void SpawnAtFreeSpot(int32_t Owner);
void SpawnInArea(const tarea& Area, int32_t Owner);
// A computer policeman of a reinforcement wave; left out quietly when the
// figure list is full.
void SpawnReinforcement();

void PlaceSwingFoot(tchar& ch);
void ComputePose(tchar& ch);
void TurnStep(tchar& ch);
void SwapPivot(tchar& ch);
void RelaxTurnSpeed(tchar& ch);

void BumpWall(tchar& ch, bool hitHorizontal, bool hitVertical);
void CharContact(tchar& a, tchar& b);
void ExchangeImpulse(tchar& a, tchar& b);
