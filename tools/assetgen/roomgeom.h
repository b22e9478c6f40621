#pragma once
// The two rooms' walls and furniture in world units, exactly as the world
// builds them, so the pictures show what a figure bumps into.
#include <vector>

struct GeomBox {
    int x, y, w, h;  // corner and extent along x and y
    bool solid;
};

struct RoomGeom {
    // Closed outline: alternating horizontal and vertical segments from (0, 0).
    std::vector<int> outline;  // the OutlineTo coordinates, in turn
    std::vector<GeomBox> boxes;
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

inline RoomGeom GymGeom() {
    return {{10000, 15000, 0, 12000, -500, 10000, 0, 5000, -500, 3000, 0, 0},
            {{2500, 1500, 750, 500, false}, {7500, 3000, 500, 1500, false}, {4000, 11500, 750, 1500, false}}};
}

inline RoomGeom PubGeom() {
    return {{10000, 4000, 7500, 4250, 10000, 15000, 4000, 11000, 0, 7500, 2000, 7250, 0, 6000, -500, 4000, 0, 0},
            {{7300, 0, 950, 2200, false},
             {1300, 1500, 1700, 1600, false},
             {4300, 1500, 1700, 1600, false},
             {5300, 6000, 3200, 1600, false},
             {5850, 10000, 2150, 3150, false},
             {3500, 4500, 500, 500, true},
             {3500, 7000, 500, 500, true},
             {3500, 5000, 500, 2000, false}}};
}
