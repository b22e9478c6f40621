// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/walls.h"

#include "content/modes.h"
#include "world/events.h"

namespace {
const char* const TooManyWalls = "too many walls";

// Slots are filled from index 1, since the count goes up before the write, so the last wall lands
// at index MaxWalls and the array needs room for it. A wall beyond that is reported and dropped,
// and the caller is not told.
void AppendWall(const twall& w) {
    if (wallCount >= MaxWalls) {
        EmitError(TooManyWalls);
        return;
    }
    walls[++wallCount] = w;
}

// Works like AppendWall with a count for each list; list itself is not range-checked, so it must
// be a valid index.
void AppendArea(int32_t list, const tarea& a) {
    if (AreaCounts[list] >= MaxAreas) {
        EmitError(TooManyWalls);
        return;
    }
    AreaLists[list][++AreaCounts[list]] = a;
}
}  // namespace

void AddHorizontalWall(int32_t x1, int32_t x2, int32_t y, bool solid) {
    AppendWall(twall{.x1 = x1, .x2 = x2, .y1 = y, .y2 = y, .horizontal = true, .solid = solid});
}

void AddVerticalWall(int32_t x, int32_t y1, int32_t y2, bool solid) {
    AppendWall(twall{.x1 = x, .x2 = x, .y1 = y1, .y2 = y2, .horizontal = false, .solid = solid});
}

// Sets the pen that OutlineTo moves. The pen lives in Match, so only one outline can be in
// progress at a time.
void BeginOutline(int32_t x, int32_t y, bool horizontalFirst, bool solid) {
    Match.outline.x = x;
    Match.outline.y = y;
    Match.outline.solid = solid;
    Match.outline.horizontalNext = horizontalFirst;
}

// Takes only the coordinate that changes, and the pen keeps the other. In the gym 10000 draws (0,
// 0) to (10000, 0), then 15000 draws on to (10000, 15000). A left-out or extra number would swap x
// and y for every later corner.
void OutlineTo(int32_t c) {
    if (Match.outline.horizontalNext) {
        AddHorizontalWall(Match.outline.x, c, Match.outline.y, Match.outline.solid);
        Match.outline.x = c;
    } else {
        AddVerticalWall(Match.outline.x, Match.outline.y, c, Match.outline.solid);
        Match.outline.y = c;
    }
    Match.outline.horizontalNext = !Match.outline.horizontalNext;
}

// The sides run round in one direction, as the room outlines do, so the third and fourth have
// their first end at the larger coordinate.
void AddBox(int32_t x, int32_t y, int32_t w, int32_t h, bool solid) {
    AddHorizontalWall(x, x + w, y, solid);
    AddVerticalWall(x + w, y, y + h, solid);
    AddHorizontalWall(x + w, x, y + h, solid);
    AddVerticalWall(x, y + h, y, solid);
    AddRectArea(1, x, y, w, h);
}

void AddRectArea(int32_t list, int32_t x, int32_t y, int32_t w, int32_t h) {
    tarea a;
    a.kind = AreaRect;
    a.x = x;
    a.y = y;
    a.w = w;
    a.h = h;
    AppendArea(list, a);
}

void AddCircleArea(int32_t list, int32_t x, int32_t y, int32_t r) {
    tarea a;
    a.kind = AreaCircle;
    a.x = x;
    a.y = y;
    a.r = r;
    AppendArea(list, a);
}

namespace {
// Two door alcoves on the x = 0 side.
constexpr int32_t GymOutline[] = {10000, 15000, 0, 12000, -500, 10000, 0, 5000, -500, 3000, 0, 0};
// The step from (4000, 15000) by (4000, 11000) to (0, 11000) cuts off a corner, and two walls 250
// thick jut into the room. BuildPub repeats these three shapes as areas, so change both together.
constexpr int32_t PubOutline[] = {10000, 4000,  7500, 4250, 10000, 15000, 4000, 11000, 0,
                                  7500,  2000,  7250, 0,    6000,  -500,  4000,  0,     0};

constexpr tfurniture GymFurniture[] = {
    // Gym equipment: figures walk round it, bullets fly over it.
    {2500, 1500, 750, 500, false},
    {7500, 3000, 500, 1500, false},
    {4000, 11500, 750, 1500, false},
};
constexpr tfurniture PubFurniture[] = {
    {BarCounterLeft, 0, TapZoneLeft - BarCounterLeft, TapZoneBottom, false},
    {1300, 1500, 1700, 1600, false},
    {4300, 1500, 1700, 1600, false},
    {5300, 6000, 3200, 1600, false},
    {5850, 10000, 2150, 3150, false},
    {3500, 4500, 500, 500, true},
    {3500, 7000, 500, 500, true},
    {3500, 5000, 500, 2000, false},
};

void Outline(std::span<const int32_t> corners) {
    for (int32_t c : corners) OutlineTo(c);
}
// Points are stored in the order given.
void Route(std::initializer_list<std::pair<int32_t, int32_t>> points) {
    for (auto [x, y] : points) AddCircleArea(2, x, y, 500);
}
}  // namespace

// Any room other than 2 gets the gym. The span points at static data, so it stays valid.
std::span<const int32_t> RoomOutline(int32_t room) {
    if (room == 2) return PubOutline;
    return GymOutline;
}

std::span<const tfurniture> RoomFurniture(int32_t room) {
    if (room == 2) return PubFurniture;
    return GymFurniture;
}

namespace {
void Furnish(int32_t room) {
    for (const tfurniture& f : RoomFurniture(room)) AddBox(f.x, f.y, f.w, f.h, f.solid);
}
}  // namespace

// Building only appends, so walls and areas already counted stay in front of the new ones.
void BuildGym() {
    EmitRoomPictures("tel", false);
    RoomFactor = 140;
    AddRectArea(1, 0, 0, 10000, 15000);
    BeginOutline(0, 0, true, true);
    Outline(RoomOutline(1));
    Furnish(1);
    Route({{5000, 7500}, {8000, 14000}, {2000, 13000}, {3000, 750}, {7000, 9000}, {9000, 3500}, {5000, 7500}});
}

void BuildPub() {
    EmitRoomPictures("hos", true);
    RoomFactor = 100;
    AddRectArea(1, 0, 0, 10000, 15000);
    AddRectArea(1, 0, 11000, 4000, 4000);  // the corner that is not part of the pub
    AddRectArea(1, 7500, 4000, 2500, 250);
    AddRectArea(1, 0, 7250, 2000, 250);
    // Nobody should start right at the tap he is to fight for.
    if (ModeRule(GameMode).beerTap) AddRectArea(1, 5000, 0, 5000, 5000);
    BeginOutline(0, 0, true, true);
    Outline(RoomOutline(2));
    Furnish(2);
    Route({{500, 5000}, {4500, 6500}, {2000, 750}, {9000, 13000}, {1000, 9000}, {9000, 700}, {4500, 6500}});
}
