// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Characters: every figure on the floor, a player's or a computer's. A figure
// stands on one foot and swings the other round it towards his heading; the
// recoil of his pistol is the only thing that steers him.
#include <cstdint>
#include <memory>

#include "Draw/pal16.h"
#include "platform/colour.h"
#include "platform/onebased.h"

struct tpoint3 {
    int32_t x = 0, y = 0, z = 0;
};

struct tchar {
    int32_t index = 0;        // own slot in chars; bullets name their shooter by it
    bool active = false;      // standing and in play
    int32_t downTimer = 0;    // ticks left lying down
    int32_t player = 0;       // owning slot 1..10, 0 for a computer figure
    int32_t kind = 0;         // 1 policeman, 2 crook
    int32_t pivotX = 0, pivotY = 0;  // the standing foot
    int32_t heading = 0;      // where the swinging foot is going
    uint8_t pivotLeg = 0;     // which leg stands: 0 or 1
    int32_t legAngle = 0;     // from the standing foot to the swinging foot
    bool clockwise = false;   // true makes legAngle grow
    bool flipPending = false; // flip clockwise once more at the next change of feet
    bool armed = false;
    int32_t aim = 0;
    int32_t swingX = 0, swingY = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t turnSpeed = 0;    // tenths of a degree per tick; rests at 100
    int32_t reloadTimer = 0;
    int32_t armTimer = 0;
    int32_t ammo = 0;
    int32_t life = 0;
    TColor colour = 0;
    uint8_t ouchTimer = 0;    // ticks until the cry that follows a wall bump
    tpoint3 pelvis, neck, head, hand;
    std::shared_ptr<tpal16> standPal, fallPal;  // tinted by the graphics
};

// A fresh figure's life, and what a bottle gives back.
constexpr int32_t FullLife = 1000;
// Shots in a full pistol, and the ticks between two rounds put back.
constexpr int32_t MagazineSize = 6, ReloadTicks = 24;

constexpr int MaxChars = 100;
inline OneBased<tchar, MaxChars> chars;
inline int32_t charCount = 0;

// owner 1..10: a player's slot; -1 a computer policeman; -2 a computer crook.
void AddChar(int32_t x, int32_t y, int32_t owner);
void ResetChar(int32_t index, int32_t x, int32_t y);
void HitChar(tchar& ch, int32_t damage, int32_t attacker);
void AddPlayerScore(tchar& ch, int32_t points);

void PlaceSwingFoot(tchar& ch);
void ComputePose(tchar& ch);
void TurnStep(tchar& ch);
void SwapPivot(tchar& ch);
void RelaxTurnSpeed(tchar& ch);

void BumpWall(tchar& ch, bool hitHorizontal, bool hitVertical);
void CharContact(tchar& a, tchar& b);
void ExchangeImpulse(tchar& a, tchar& b);

void UpdateChar(tchar& ch);
void UpdateChars();
