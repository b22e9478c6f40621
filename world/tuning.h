// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers that make a match play the way it does, in one place, each
// with what it does. Angles are tenths of a degree (3600 make a turn),
// lengths are floor units (a step of a figure is 500), times are world
// steps unless they say ms. The rules that differ from mode to mode are
// not here but in the mode table (content/modes.h).
#include <cstdint>

// ---- The clock -------------------------------------------------------------

// The timer event the world is advanced from comes every this many ms.
constexpr int32_t TimerEventMs = 50;
// A world step stands for this many ms of the match clock.
constexpr int32_t StepMs = 55;
// A timer event takes steps while the world lags more than this behind the
// clock. With events 50 ms apart that is one step per event; a late event
// catches up by as many steps as fit, and the lag left over is forgotten.
constexpr int32_t StepLagMs = 40;

// ---- Figures -----------------------------------------------------------------

// A fresh figure's life, and what a bottle gives back.
constexpr int32_t FullLife = 1000;
// What one bullet takes off the life it hits.
constexpr int32_t BulletDamage = 400;
// Steps a felled figure lies before it may get up (or is gone).
constexpr int32_t DownTicks = 36;
// The swinging foot's speed that every push decays back to, per step.
constexpr int32_t RestTurnSpeed = 100;
// A push decays by a sixteenth of its distance from the rest speed per step.
constexpr int32_t TurnRelaxSteps = 16;
// A bump into a wall sends the figure off at most this far to either side of
// the mirrored heading.
constexpr int32_t BumpScatter = 100;

// ---- The pistol ----------------------------------------------------------------

// Shots in a full pistol, and the steps between two rounds put back.
constexpr int32_t MagazineSize = 6, ReloadTicks = 24;
// Steps after a shot before the next one leaves the pistol.
constexpr int32_t ShotArmTicks = 3;
// The recoil: a shot to the side the foot already swings adds this much to
// its speed; one against it turns the swing round, slowed by this much.
constexpr int32_t RecoilSpeedUp = 120, RecoilTurnRound = 60;
// How far a bullet flies in a step.
constexpr int32_t BulletSpeed = 160;

// ---- The computer's figures --------------------------------------------------

// The computer's figures fire when a draw under AiFireChance (per mille)
// comes up for any round in the pistol, and then only when the aim is good:
// a target nearer the path than AimNear (share of its distance) and nearer
// than any friend; with nobody within AimClear of the path, a shot into the
// blue in AimBlueChance of a hundred.
constexpr double AimNear = 0.1, AimClear = 1;
constexpr int32_t AimBlueChance = 2;
// The aim wavers this much to either side.
constexpr int32_t AimSpread = 100;
// The imagined bullet that tests the aim flies this far per step, so the
// test covers the room quickly.
constexpr int32_t AimTrialSpeed = 800;
// With every wave of reinforcements the next wave comes in this share of
// the time, and the computer's fire chance rises by this much per mille.
constexpr double ReinforceSooner = 0.9;
constexpr int32_t ReinforceFireChanceUp = 3;

// The modes' bottle rates are chances in this many per step.
constexpr int32_t BottleChanceIn = 18000;
