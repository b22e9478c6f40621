// SPDX-License-Identifier: GPL-3.0-or-later
// The room carousel: turns, undoing a turn, and which room Enter picks
// while the carousel is still moving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/controls.h"
#include "content/screens.h"
#include "platform/keys.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"
#include "ui/rooms.h"
#include "world/match.h"

namespace {

// Drives the room carousel by key presses and timer steps and watches the globals it keeps.
// CarouselPhase is 0 at rest, grows while turning to the previous room and falls while turning to
// the next; at 18 either way the turn is complete, the shown room changes and the phase returns to
// 0. CarouselBack marks a turn being undone. RoomShown is kept for each mode, whereas phase and
// direction are shared by all modes.
struct Carousel : ::testing::Test {
    std::vector<std::string> sounds;
    void SetUp() override {
        BuildMenus();
        CarouselPhase = 0;
        CarouselBack = false;
        GameMode = 1;
        RoomNo = 0;
        // The hook holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        SetPlaySoundHook([this](const std::string& name, int) { sounds.push_back(name); });
    }
    void TearDown() override { SetPlaySoundHook(nullptr); }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) StepRoomCarousel();
    }
};

// Modes 6 to 10 offer two rooms and the others three, the third being the tour. Lists count from
// 1.
TEST_F(Carousel, RoomListsPerMode) {
    for (int m = 1; m <= 13; ++m) {
        int expected = (m >= 6 && m <= 10) ? 2 : 3;
        EXPECT_EQ(RoomListCount[m], expected) << "mode " << m;
        EXPECT_EQ(RoomShown[m], 1);
        for (int k = 1; k <= expected; ++k) EXPECT_EQ(RoomList[m][k], k);
    }
}

TEST_F(Carousel, LeftFromTheGymTurnsToTheTour) {
    RoomChoiceKey(KeyInput(VK_LEFT));
    EXPECT_EQ(CarouselPhase, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"mapsel"});
    // The key itself made the first step, so 16 more reach 17 and the next one completes the turn.
    Steps(16);
    EXPECT_EQ(CarouselPhase, 17);
    EXPECT_EQ(RoomShown[1], 1) << "the room changes only when the turn completes";
    Steps(1);
    EXPECT_EQ(CarouselPhase, 0);
    EXPECT_EQ(RoomShown[1], 3);
    Steps(5);
    EXPECT_EQ(CarouselPhase, 0);
    EXPECT_EQ(RoomShown[1], 3);
}

// One step more than needed: 17 finish the turn and the last does nothing at rest. With two rooms,
// either direction leads to the other one.
TEST_F(Carousel, RightWrapsFromTheLastRoomToTheFirst) {
    GameMode = 7;
    RoomShown[7] = 2;
    RoomChoiceKey(KeyInput(VK_RIGHT));
    Steps(18);
    EXPECT_EQ(RoomShown[7], 1);
    RoomChoiceKey(KeyInput(VK_RIGHT));
    Steps(18);
    EXPECT_EQ(RoomShown[7], 2);
}

TEST_F(Carousel, AnOppositeKeyUndoesTheTurn) {
    RoomChoiceKey(KeyInput(VK_LEFT));
    Steps(2);
    RoomChoiceKey(KeyInput(VK_RIGHT));  // undo
    EXPECT_TRUE(CarouselBack);
    // The phase was 1 + 2 = 3, so three steps bring it home without changing the room.
    Steps(3);
    EXPECT_EQ(CarouselPhase, 0);
    EXPECT_EQ(RoomShown[1], 1);
    Steps(20);
    EXPECT_EQ(RoomShown[1], 1);
    RoomChoiceKey(KeyInput(VK_RIGHT));  // a fresh turn towards the pub
    EXPECT_EQ(CarouselPhase, -1);
    EXPECT_FALSE(CarouselBack);
    Steps(17);
    EXPECT_EQ(RoomShown[1], 2);
}

TEST_F(Carousel, TheSameKeyAgainResumesAnUndoneTurn) {
    RoomChoiceKey(KeyInput(VK_RIGHT));
    Steps(4);  // phase -5
    RoomChoiceKey(KeyInput(VK_LEFT));
    Steps(2);  // back to -3
    EXPECT_EQ(CarouselPhase, -3);
    RoomChoiceKey(KeyInput(VK_RIGHT));
    EXPECT_FALSE(CarouselBack);
    // From -3, fifteen steps reach -18 and complete the turn.
    Steps(15);
    EXPECT_EQ(CarouselPhase, 0);
    EXPECT_EQ(RoomShown[1], 2);
}

// Choosing does not wait for the turn. RoomNo gets the room the carousel is heading for, or the
// one it came from if the turn was taken back.
TEST_F(Carousel, EnterAndSpacePickTheRoomTheTurnHeadsFor) {
    const struct {
        const char* what;
        std::vector<uint16_t> turnKeys;
        int steps;
        uint16_t chooseKey;
        int room;
    } cases[] = {
        {"still on the gym", {}, 0, 13, 1},
        {"space chooses like Enter", {}, 0, 32, 1},
        {"unfinished left turn", {37}, 5, 13, 3},
        {"unfinished right turn", {39}, 5, 32, 2},
        {"left turn being undone", {37, 39}, 3, 13, 1},
        {"right turn being undone", {39, 37}, 1, 13, 1},
    };
    for (const auto& c : cases) {
        // Runs again for each case, because an unfinished turn would carry over into the next one.
        SetUp();
        for (uint16_t k : c.turnKeys) RoomChoiceKey(KeyInput(k));
        Steps(c.steps);
        // Drops the sounds of the turning keys, so that only the choosing key is judged.
        sounds.clear();
        RoomChoiceKey(KeyInput(c.chooseKey));
        EXPECT_EQ(MenuResult, 1) << c.what;
        EXPECT_EQ(RoomNo, c.room) << c.what;
        EXPECT_TRUE(sounds.empty()) << c.what;
    }
}

TEST_F(Carousel, EscCancelsAndOtherKeysDoNothing) {
    RoomChoiceKey(KeyInput(VK_ESCAPE));
    EXPECT_EQ(MenuResult, -1);
    EXPECT_EQ(RoomNo, 0);
    for (uint16_t k : {uint16_t(38), uint16_t(40), uint16_t(65), uint16_t(0xFFFE)}) {
        RoomChoiceKey(KeyInput(k));
        // Each key sets the result anew: the -1 left by Esc is already gone after the first of
        // these.
        EXPECT_EQ(MenuResult, 0);
        EXPECT_EQ(CarouselPhase, 0);
    }
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Carousel, PositionsAreKeptPerModeAndTheTurnSurvivesLeaving) {
    RoomChoiceKey(KeyInput(VK_RIGHT));
    Steps(18);
    EXPECT_EQ(RoomShown[1], 2);
    GameMode = 6;
    EXPECT_EQ(RoomShown[6], 1);
    // Enter mid-turn closes the screen; the turn goes on next time, in whatever mode.
    RoomChoiceKey(KeyInput(VK_LEFT));
    // The phase is now 4, so 14 more steps complete the turn. By then the mode is 2, whose room
    // goes from 1 back to 3, while mode 6 keeps its room 1.
    Steps(3);
    RoomChoiceKey(KeyInput(VK_RETURN));
    EXPECT_EQ(RoomNo, 2);
    GameMode = 2;
    Steps(14);
    EXPECT_EQ(CarouselPhase, 0);
    EXPECT_EQ(RoomShown[2], 3);
    EXPECT_EQ(RoomShown[6], 1);
    EXPECT_EQ(RoomShown[1], 2);
}

}  // namespace

// The fraction f of a timer interval moves the phase on in its direction, or towards 0 while
// undoing, and counts as 1 at most: phase 5 with f = 2 gives 6, not 7.
TEST_F(Carousel, BetweenTimerEventsTheTurnGoesOnTheWayItIsHeaded) {
    struct Case {
        int phase;
        bool back;
        double f, want;
    } cases[] = {
        {0, false, 0.5, 0},      // standing still
        {3, false, 0.5, 3.5},    // turning to the previous room
        {17, false, 1, 18},      // the last part of a turn ends a whole place on
        {3, true, 0.25, 2.75},   // being undone
        {-3, false, 0.5, -3.5},  // turning to the next room
        {-3, true, 0.5, -2.5},
        {5, false, 2, 6},        // a late timer does not turn it further
    };
    for (const Case& c : cases) {
        CarouselPhase = c.phase;
        CarouselBack = c.back;
        EXPECT_DOUBLE_EQ(CarouselPhaseBetween(c.f), c.want) << c.phase << (c.back ? " back " : " ") << c.f;
    }
    CarouselPhase = 0;
    CarouselBack = false;
}
