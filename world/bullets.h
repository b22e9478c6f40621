// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rubber bullets: fired from the pistol hand, glancing off solid walls at
// shallow angles, stopping at steep ones, knocking 400 off whoever they reach.
#include <cstdint>

#include "platform/onebased.h"
#include "world/chars.h"

struct tbullet {
    bool active = false;  // still stepped and drawn
    bool spent = false;   // stopped or hit; dropped at its next step
    int32_t owner = 0;    // index of the shooter, who is never hit by it
    int32_t x = 0, y = 0;
    int32_t z = 0;        // drawing only
    int32_t dir = 0;
    int32_t prevX = 0, prevY = 0;  // the last move runs from here to (x, y)
    int32_t speed = 0;
    TColor colour = 0;
};

constexpr int MaxBullets = 1000;
inline OneBased<tbullet, MaxBullets> bullets;
inline int32_t bulletCount = 0;

// How far from square to a wall's line a bullet may fly and still glance off.
constexpr int32_t BounceTolerance = 445;
// A bullet that leaves this box round the rooms is gone.
constexpr int32_t BulletWorldLeft = -2000, BulletWorldRight = 12000, BulletWorldTop = -2000, BulletWorldBottom = 17000;

void ReloadTick(tchar& ch);
void Fire(tchar& ch);
void SpawnBullet(tchar& ch);
// trial: the computer's invisible test shot, walls only, silent and harmless.
void StepBullet(tbullet& bullet, bool trial);
void UpdateBullets();
