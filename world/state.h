// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The match as one value. Everything a match reads and writes lives in the
// record `Match`: the figures, bullets, things, walls, the floor's areas and
// the route, the mode's counters, the slots' part in the match, the random
// generator and the events the steps leave for their driver. It holds no
// pointer and no hidden state elsewhere, so it is saved, restored and
// compared as plain bytes (world/session.h).
//
// The names the rules use stay: `GameMode`, `chars`, `charCount` and the
// rest are references into the record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/colour.h"
#include "platform/onebased.h"
#include "platform/random.h"

// Records carry their padding as named bytes, so that a record's bytes are
// its value: two equal matches have equal checksums.

struct tpoint3 {
    int32_t x = 0, y = 0, z = 0;
};

struct tchar {
    int32_t index = 0;        // own slot in chars; bullets name their shooter by it
    int32_t downTimer = 0;    // ticks left lying down
    int32_t player = 0;       // owning slot 1..10, 0 for a computer figure
    int32_t kind = 0;         // 1 policeman, 2 crook
    int32_t pivotX = 0, pivotY = 0;  // the standing foot
    int32_t heading = 0;      // where the swinging foot is going
    int32_t legAngle = 0;     // from the standing foot to the swinging foot
    int32_t aim = 0;
    int32_t swingX = 0, swingY = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t turnSpeed = 0;    // tenths of a degree per tick; rests at RestTurnSpeed
    int32_t reloadTimer = 0;
    int32_t armTimer = 0;
    int32_t ammo = 0;
    int32_t life = 0;
    // The figure he pushed in his own last update (0: nobody). Figures are
    // updated in slot order, so a lower slot's entry is from the current step.
    int32_t pushed = 0;
    TColor colour = 0;
    tpoint3 pelvis, neck, head, hand;
    bool active = false;      // standing and in play
    uint8_t pivotLeg = 0;     // which leg stands: 0 or 1
    bool clockwise = false;   // true makes legAngle grow
    bool flipPending = false; // flip clockwise once more at the next change of feet
    bool armed = false;
    uint8_t ouchTimer = 0;    // ticks until the cry that follows a wall bump
    uint8_t spare[2]{};
};

struct tbullet {
    int32_t owner = 0;    // index of the shooter, who is never hit by it
    int32_t x = 0, y = 0;
    int32_t z = 0;        // drawing only
    int32_t dir = 0;
    int32_t prevX = 0, prevY = 0;  // the last move runs from here to (x, y)
    int32_t speed = 0;
    TColor colour = 0;
    bool active = false;  // still stepped and drawn
    bool spent = false;   // stopped or hit; dropped at its next step
    uint8_t spare[2]{};
};

struct tthing {
    int32_t kind = 0;     // 1 waypoint marker, 2 bottle
    int32_t number = 0;   // the marker's waypoint number
    int32_t radius = 0;   // reach is radius + 200 from a figure's centre
    int32_t x = 0, y = 0;
    int32_t hover = 0;    // height it floats at
    int32_t age = 0;      // ticks since placed; drives the bobbing
    bool active = false;
    bool forComputer = false;
    bool forPlayers = false;
    uint8_t spare = 0;
};

struct twall {
    int32_t x1 = 0, x2 = 0;   // either order
    int32_t y1 = 0, y2 = 0;
    bool horizontal = false;  // along x at y1, else along y at x1
    bool solid = false;       // bullets meet it; figures meet every wall
    uint8_t spare[2]{};
};

// A region of the floor.
struct tarea {
    int32_t x = 0, y = 0;  // point, rectangle's smallest corner, circle's centre
    int32_t w = 0, h = 0;
    int32_t r = 0;
    uint8_t kind = 0;  // 1 point, 2 rectangle, 3 circle
    uint8_t spare[3]{};
};

// A player slot as the match has it: whether it plays, its side, and what it
// has won and has left. Names stay in the roster.
struct tmatchslot {
    int32_t score = 0;
    int32_t lives = 0;
    bool active = false;
    uint8_t side = 1;  // 1 police, 2 crooks
    uint8_t spare[2]{};
};

// What a step wants done outside the world, in the order it wanted it
// (world/events.h). A step run again leaves the same events with the same
// sequence numbers, so its driver carries each one out once.
enum class teventkind : uint8_t {
    sound,         // text: the effect's name, variant drawn; a: volume
    palettes,      // a: figure index, b: kind, colour: its owner's colour
    roomPictures,  // text: "tel" or "hos"; a: 1 for the pub
    decided,       // a: 1 won, 0 lost; the flow holds the last frame
    filed,         // the match's result is to be filed
    ended,         // the match is over; the flow decides what comes next
    leftOut,       // a: what a full list left out (tleftout), said once per match
    error,         // text: what a full list refused, for the error box
};

struct tevent {
    uint32_t seq = 0;
    int32_t a = 0, b = 0;
    TColor colour = 0;
    teventkind kind = teventkind::sound;
    char text[19]{};
};

// What a full list leaves out during play.
enum tleftout { LeftOutBottles, LeftOutReinforcements };

constexpr int MaxChars = 100, MaxBullets = 1000, MaxThings = 100, MaxWalls = 100;
constexpr int AreaListCount = 5, MaxAreas = 100;
// A step of a brawl asks for a few dozen sounds; a long stall caught up in
// one timer event may ask for thousands, and those beyond this are not
// heard (the mixer could not play them at once anyway). The last few
// places are kept for the events that are not sounds.
constexpr int MaxMatchEvents = 2048, EventsKeptForNonSounds = 64;

// How the room's outline is being drawn while the room is built.
struct toutline {
    int32_t x = 0, y = 0;
    bool solid = false;
    bool horizontalNext = true;
    uint8_t spare[2]{};
};

struct tmatch {
    // ---- the match's own numbers
    int32_t gameMode = 1;          // 1 to ModeCount
    int32_t roomNo = 1;            // 1 gym, 2 pub
    int32_t matchTicks = 0;        // world steps; 18 make a second on every clock
    int32_t roomStartTicks = 0;    // matchTicks when the room in play began (a tour's pub later)
    int32_t waypointNo = 0;        // the marker to be reached next (modes 1, 2)
    int32_t penaltyTicks = 0;      // mode 2
    int32_t roomFactor = 0;        // per mille crowd factor of the room
    int32_t aiFireChance = 0;      // per mille
    int32_t enemyTotal = 0;        // computer figures placed at the rooms' starts
    int32_t downedCount = 0;       // computer figures knocked down in this room
    int32_t reinforceCountdown = 0;  // timer events to the next wave (modes 5, 13)
    int32_t reinforceInterval = 0;
    int32_t bottleRate = 0;        // chance per timer event in 1/18000
    int32_t charCount = 0, bulletCount = 0, thingCount = 0, wallCount = 0;
    OneBased<int32_t, AreaListCount> areaCounts;
    int32_t eventCount = 0;
    uint32_t eventSeq = 0;         // of the last event left
    trandom rng;
    toutline outline;
    OneBased<tmatchslot, 10> slots;
    bool tourBothRooms = false;    // the gym is followed by the pub
    bool matchOver = false;        // decided; no more steps
    bool matchAborted = false;     // ended with Esc
    bool waypointReached = false;
    bool roomBegan = false;        // a room was set up since the last timer event
    bool ended = false;            // over and filed (or given up)
    bool leftOutSaid[2]{};         // whether each kind of left-out spawn has been said
    // ---- the lists; only their first `count` entries are the match's.
    // They come last and in this order (MatchSaveTo relies on it).
    OneBased<OneBased<tarea, MaxAreas>, AreaListCount> areaLists;
    OneBased<tchar, MaxChars> chars;
    OneBased<tbullet, MaxBullets> bullets;
    OneBased<tthing, MaxThings> things;
    OneBased<twall, MaxWalls> walls;
    OneBased<tevent, MaxMatchEvents> events;
};

static_assert(std::is_trivially_copyable_v<tmatch>, "the match is copied as bytes");
static_assert(std::has_unique_object_representations_v<tmatch>, "every byte of the match is part of its value");

inline tmatch Match;

inline int32_t& GameMode = Match.gameMode;
inline int32_t& RoomNo = Match.roomNo;
inline bool& TourBothRooms = Match.tourBothRooms;
inline int32_t& MatchTicks = Match.matchTicks;
inline int32_t& RoomStartTicks = Match.roomStartTicks;
inline bool& MatchOver = Match.matchOver;
inline bool& MatchAborted = Match.matchAborted;
inline int32_t& WaypointNo = Match.waypointNo;
inline bool& WaypointReached = Match.waypointReached;
inline int32_t& PenaltyTicks = Match.penaltyTicks;
inline int32_t& RoomFactor = Match.roomFactor;
inline int32_t& AiFireChance = Match.aiFireChance;
inline int32_t& EnemyTotal = Match.enemyTotal;
inline int32_t& DownedCount = Match.downedCount;
inline int32_t& ReinforceCountdown = Match.reinforceCountdown;
inline int32_t& ReinforceInterval = Match.reinforceInterval;
inline int32_t& BottleRate = Match.bottleRate;

inline auto& chars = Match.chars;
inline int32_t& charCount = Match.charCount;
inline auto& bullets = Match.bullets;
inline int32_t& bulletCount = Match.bulletCount;
inline auto& things = Match.things;
inline int32_t& thingCount = Match.thingCount;
inline auto& walls = Match.walls;
inline int32_t& wallCount = Match.wallCount;
// List 1: the floor (entry 1) and the furniture nothing is placed on;
// list 2: the route of the training modes (start, then the waypoints).
inline auto& AreaLists = Match.areaLists;
inline auto& AreaCounts = Match.areaCounts;
// The player slots as the match uses them (set from the roster at its start).
inline auto& MatchSlots = Match.slots;

// The world's random generator: every draw of a match comes from here, in
// the order the rules make them. The rest of the program draws from the
// platform's generator, which the match takes its seed from and hands its
// state back to (world/session.h).
inline int32_t MatchRandom(int32_t n) { return Match.rng.Random(n); }

constexpr int32_t AreaPoint = 1, AreaRect = 2, AreaCircle = 3;

// The floor's areas to the empty state of a fresh room, and the left-out
// notes to unsaid when the match starts afresh.
void ClearAreas();
void ForgetLeftOut();

void FindFreeSpot(int32_t& x, int32_t& y);
void RandomPointIn(const tarea& Area, int32_t& x, int32_t& y);
