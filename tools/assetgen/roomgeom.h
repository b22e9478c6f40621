// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two rooms' outlines, taken from the world itself, so the pictures show
// the walls a figure bumps into.
#include <span>
#include <utility>
#include <vector>

#include "world/walls.h"

struct RoomGeom {
    // Closed outline: alternating horizontal and vertical segments from (0, 0).
    std::span<const int32_t> outline;  // the OutlineTo coordinates, in turn
    // Corner points of the outline polygon.
    std::vector<std::pair<int, int>> Corners() const {
        std::vector<std::pair<int, int>> pts{{0, 0}};
        int x = 0, y = 0;
        bool horizontal = true;
        for (int c : outline) {
            (horizontal ? x : y) = c;
            horizontal = !horizontal;
            pts.push_back({x, y});
        }
        pts.pop_back();  // the last segment closes the outline back at (0, 0)
        return pts;
    }
};

inline RoomGeom GymGeom() { return {RoomOutline(1)}; }
inline RoomGeom PubGeom() { return {RoomOutline(2)}; }
