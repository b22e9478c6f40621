// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rubber bullets: fired from the pistol hand, glancing off solid walls at
// shallow angles, stopping at steep ones, knocking 400 off whoever they reach.
#include <cstdint>

#include "world/state.h"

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
