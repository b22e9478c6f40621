// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of a match share: the mode and room, the clock's count, the
// rates the mode sets, the floor's areas and the route, and finding a free
// spot on the floor. The loop (world/match.cpp), the rules, the figures and
// the things all read it; none of them reaches up into the loop for it.
#include <cstdint>

#include "platform/onebased.h"

inline int32_t GameMode = 1;         // 1 to ModeCount
inline int32_t RoomNo = 1;           // 1 gym, 2 pub
inline bool TourBothRooms = false;   // the gym is followed by the pub
inline int32_t MatchTicks = 0;       // world steps; 18 make a second on every clock
inline int32_t RoomStartTicks = 0;   // MatchTicks when the room in play began (a tour's pub later)
inline bool MatchOver = false;       // decided; no more steps
inline bool MatchAborted = false;    // ended with Esc
inline int32_t WaypointNo = 0;       // the marker to be reached next (modes 1, 2)
inline bool WaypointReached = false;
inline int32_t PenaltyTicks = 0;     // mode 2
inline int32_t RoomFactor = 0;       // per mille crowd factor of the room
inline int32_t AiFireChance = 0;     // per mille
inline int32_t EnemyTotal = 0;       // computer figures placed at the rooms' starts
inline int32_t DownedCount = 0;      // computer figures knocked down in this room
inline int32_t ReinforceCountdown = 0;  // timer events to the next wave (modes 5, 13)
inline int32_t ReinforceInterval = 0;
inline int32_t BottleRate = 0;       // chance per timer event in 1/18000
inline uint32_t LastStepTime = 0;    // tick the world has been advanced to; 0: not started

// A region of the floor.
struct tarea {
    uint8_t kind = 0;  // 1 point, 2 rectangle, 3 circle
    int32_t x = 0, y = 0;  // point, rectangle's smallest corner, circle's centre
    int32_t w = 0, h = 0;
    int32_t r = 0;
};

constexpr int AreaListCount = 5, MaxAreas = 100;
constexpr int32_t AreaPoint = 1, AreaRect = 2, AreaCircle = 3;
// List 1: the floor (entry 1) and the furniture nothing is placed on;
// list 2: the route of the training modes (start, then the waypoints).
inline OneBased<OneBased<tarea, MaxAreas>, AreaListCount> AreaLists;
inline OneBased<int32_t, AreaListCount> AreaCounts;

// The floor's areas to the empty state of a fresh room, and the left-out
// notes to unsaid when the match starts afresh.
void ClearAreas();
void ForgetLeftOut();

void FindFreeSpot(int32_t& x, int32_t& y);
void SpawnAtFreeSpot(int32_t Owner);
void SpawnInArea(const tarea& Area, int32_t Owner);
// A computer policeman of a reinforcement wave; left out quietly when the
// figure list is full.
void SpawnReinforcement();
// What a full list leaves out during play. Each is said once per match on
// standard error, never in a box.
enum tleftout { LeftOutBottles, LeftOutReinforcements };
void NoteLeftOut(tleftout what);
void RandomPointIn(const tarea& Area, int32_t& x, int32_t& y);
