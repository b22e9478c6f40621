#pragma once
// The contact tests of the world: a segment against a wall, legs against
// walls and figures, a bullet's last move, a figure against the things.
#include <cstdint>

#include "world/bullets.h"
#include "world/chars.h"
#include "world/walls.h"

// Contact point of the last SegmentHitsWall that returned true.
inline int32_t hitX = 0, hitY = 0;

bool SegmentHitsWall(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const twall& wall);
bool LegsCollide(const tchar& ch, bool& hitHorizontal, bool& hitVertical, int32_t& other);
bool BulletCollides(const tbullet& bullet, bool wallsOnly, int32_t& x, int32_t& y, bool& wallHorizontal,
                    int32_t& victim);
bool ThingInReach(const tchar& ch, int32_t& thing);
