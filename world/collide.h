// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contact tests of the world: a segment against a wall, legs against
// walls and figures, a bullet's last move, a figure against the things.
#include <array>
#include <cstdint>

#include "world/state.h"

// Contact point of the last SegmentHitsWall that returned true.
inline int32_t hitX = 0, hitY = 0;

bool SegmentHitsWall(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const twall& wall);
bool LegsCollide(const tchar& ch, bool& hitHorizontal, bool& hitVertical, int32_t& other);
bool BulletCollides(const tbullet& bullet, bool wallsOnly, int32_t& x, int32_t& y, bool& wallHorizontal,
                    int32_t& victim);
bool ThingInReach(const tchar& ch, int32_t& thing);

// Compact copies of what the scans of one tick read over and over: the
// solid walls, which stand still through a tick, and the figures' centres and
// necks, refreshed whenever a figure has moved. Only the hot loops use them.
struct tworldscan {
    int solidCount = 0;
    std::array<twall, MaxWalls> solid;
    int charCount = 0;
    std::array<int32_t, MaxChars> centreX, centreY, neckX, neckY;
    std::array<float, MaxChars> centreXf{}, centreYf{};  // for rough distance tests only
    std::array<uint32_t, MaxChars> playerOwned{};          // all ones for a player's figure
};
// Brackets the scan of all figures or all bullets of one tick.
void BeginWorldScan();
void RefreshWorldScan(int charIndex);
void EndWorldScan();
// The copies while a scan is on and still matches the world; otherwise null.
const tworldscan* CurrentWorldScan();
