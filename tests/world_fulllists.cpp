// SPDX-License-Identifier: GPL-3.0-or-later
// A list that fills up during play: the mode's own spawns are left out
// without a box (said once per match on standard error); everything else
// keeps its error.
#include <gtest/gtest.h>

#include <string>

#include "tests/world_fixture.h"
#include "world/rules.h"

namespace {
using FullLists = WorldTest;

// Counts the places where piece occurs, not lines as such. The two agree here as long as a message
// holds the piece once.
int Lines(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Puts every roster slot in play on one side, then starts the match from that roster. The room and
// the tour flag are left as the caller set them.
void StartWithTenPlayers(int32_t mode, uint8_t side) {
    GameMode = mode;
    for (int i = 1; i <= SlotCount; ++i) {
        PlayerDefs[i].active = true;
        PlayerDefs[i].side = side;
    }
    WorldTest::taking->Begin();
}

TEST_F(FullLists, BottlesAndReinforcementsAreLeftOutQuietlyOncePerMatch) {
    struct {
        int32_t mode;
        uint8_t side;
        bool bottles;  // else reinforcements
        const char* said;
    } cases[] = {{8, 1, true, "no more bottles"},
                 {10, 1, true, "no more bottles"},
                 {5, 1, false, "no more reinforcements"},
                 {13, 2, false, "no more reinforcements"}};
    for (const auto& c : cases) {
        // Run by hand for each case, because gtest calls it once for the whole test: errors,
        // roster and world must start afresh.
        SetUp();
        SCOPED_TRACE(c.mode);
        StartWithTenPlayers(c.mode, c.side);
        ASSERT_FALSE(MatchOver);
        testing::internal::CaptureStderr();
        // Two matches: the second says it again.
        for (int match = 1; match <= 2; ++match) {
            // The first match was started before the capture. This start falls inside it, and it
            // has to make the message due again.
            if (match == 2) StartWithTenPlayers(c.mode, c.side);
            if (c.bottles) {
                while (thingCount < MaxThings) AddThing(5000, 7000, ThingBottle, 0);
                BottleRate = 18000;  // a bottle at every timer event
            } else {
                while (charCount < MaxChars) AddChar(5000, 7000, -1);
                BottleRate = 0;
            }
            // Read after the start, which sets the chance anew. From 20, for instance, five waves
            // at 3 each lead to 35.
            int32_t chance = AiFireChance;
            for (int event = 0; event < 5; ++event) {
                if (!c.bottles) ReinforceCountdown = 1;  // a wave at every timer event
                ApplyModeRules();
            }
            if (c.bottles) {
                EXPECT_EQ(thingCount, MaxThings);
            } else {
                EXPECT_EQ(charCount, MaxChars);
                // The wave itself still counts: the figures grow angrier.
                EXPECT_EQ(AiFireChance, chance + 5 * 3);
            }
            EXPECT_FALSE(MatchOver);
            WorldTest::taking->Take();
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Ten refused spawns over two matches may leave two lines. Counting the bare prefix as
        // well shows that no other message of the program slipped in.
        EXPECT_EQ(Lines(said, "hlidka: "), 2) << said;
        EXPECT_EQ(Lines(said, c.said), 2) << said;
    }
}

TEST_F(FullLists, AFreedSlotTakesTheNextBottleAndATourSaysItOnce) {
    GameMode = 8;
    RoomNo = 1;
    TourBothRooms = true;
    StartWithTenPlayers(8, 1);
    testing::internal::CaptureStderr();
    while (thingCount < MaxThings) AddThing(5000, 7000, ThingBottle, 0);
    BottleRate = 18000;
    ApplyModeRules();
    // The list's count stays at its maximum, so a bottle can come back only by reusing this slot.
    things[37].active = false;
    ApplyModeRules();
    EXPECT_TRUE(things[37].active) << "the picked-up bottle's slot is used again";
    RoomNo = 2;
    // Goes on into the second room as part of the running match, unlike Begin, so the message
    // already given must not come again.
    StartMatch(true);
    while (thingCount < MaxThings) AddThing(5000, 7000, ThingBottle, 0);
    BottleRate = 18000;
    ApplyModeRules();
    // Has to run before the capture ends: the fixture hands left-out spawns to the game's own
    // call.
    Take();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said, "no more bottles"), 1) << "the pub goes on the same match: " << said;
    EXPECT_TRUE(errors.empty());
}

TEST_F(FullLists, OtherFullListsKeepTheirError) {
    GameMode = 1;
    Begin();
    while (thingCount < MaxThings) AddThing(5000, 7000, ThingBottle, 0);
    // Filling the list exactly to its limit is no error. Checking that here makes the two errors
    // below belong to the two calls that follow.
    Take();
    ASSERT_TRUE(errors.empty());
    PlaceThing(AreaLists[2][2], ThingWaypoint, 1);
    while (charCount < MaxChars) AddChar(5000, 7000, -1);
    SpawnAtFreeSpot(-2);
    Take();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "too many things");
    EXPECT_EQ(errors[1], "too many chars");
}
}  // namespace
