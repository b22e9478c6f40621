// SPDX-License-Identifier: GPL-3.0-or-later
// The real data files from the game folder, loaded as start-up loads them,
// and a match built and drawn with them.
#include <gtest/gtest.h>

#include <set>

#include "Draw/UPic.h"
#include "tests/frame_fixture.h"
#include "content/roster.h"
#include "gfx/colours.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/room.h"
#include "gfx/scene.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/hooks.h"
#include "world/session.h"

namespace {
// Loads the game's real sprites once for the whole suite, then checks the loaded sets and a match
// drawn with them. SetUpTestSuite sets the data folder before LoadSprites and replaces the error
// and sound handlers with empty ones. FrameTest gives each test a fresh picture for DrawScene to
// paint, while the sprites, the roster and the match are globals shared between tests.
struct GameData : FrameTest {
    static void SetUpTestSuite() {
        SetDataDir(GAME_DIR);
        SetErrorHandler([](const std::string&) {});
        SetPlaySoundHook([](const std::string&, int) {});
        LoadSprites();
    }
};
}  // namespace

TEST_F(GameData, StartUpLoadsEverythingAndHooksTheWorld) {
    for (const auto* set : {&CopSet, &CopShadowSet, &CrookSet, &CrookShadowSet}) {
        ASSERT_TRUE(*set);
        EXPECT_EQ((*set)->count, 144);
    }
    for (const auto* set : {&CopFallSet, &CopFallShadowSet, &CrookFallSet, &CrookFallShadowSet}) {
        ASSERT_TRUE(*set);
        EXPECT_EQ((*set)->count, 18);
    }
    for (const auto& pic : ThingPics) {
        ASSERT_TRUE(pic);
        EXPECT_TRUE(pic->Transparent);
    }
    EXPECT_NE(LoadRoomGraphicsHook, nullptr);
    EXPECT_NE(TintCharacterPalettesHook, nullptr);
}

TEST_F(GameData, AMatchIsDrawnInItsRoomWithFiguresInTheirOwnersColours) {
    InitRoster();
    for (int s = 1; s <= 4; s++) PlayerDefs[s].active = true;
    PlayerDefs[2].side = 2;
    for (int room : {1, 2}) {
        SCOPED_TRACE(room == 1 ? "gym" : "pub");
        GameMode = 8;
        RoomNo = room;
        TourBothRooms = false;
        // A fixed seed gives the same match on each run, so the count of hidden figures below is
        // repeatable.
        RandSeed = 5;
        BeginMatch(0);
        CarryOutEvents(GameEventCalls());
        ASSERT_GE(charCount, 4);
        ASSERT_GE(LayerCount, 1);
        // The rooms are built one after the other in one process, so this also shows that the
        // gym's shadow colour does not linger in the pub.
        for (uint16_t v : *ShadowPal) ASSERT_EQ(v, room == 2 ? 0x4041 : 0x49A3);
        for (int i = 1; i <= charCount; i++) {
            const tchar& ch = chars[i];
            const tcharpalettes& pals = CharPalettes[i];
            ASSERT_TRUE(pals.stand && pals.fall) << i;
            // A copy is tinted, which leaves the shared base palette as it was for the next
            // figure.
            tpal16 want = *(ch.kind == 1 ? CopPal : CrookPal);
            TintPalette(&want, 1, 24, 1.0, ch.colour);
            EXPECT_EQ(*pals.stand, want) << i;
        }
        DrawScene();
        // Each figure shows some pixel of his owner's ramp near his standing
        // foot; one may stand hidden behind the furniture.
        const auto* row0 = reinterpret_cast<const uint16_t*>(bmp->ScanLine(0));
        // RowStep counts bytes and a pixel takes two, so 1600 bytes become a step of 800 pixels.
        const ptrdiff_t stride = bmp->RowStep() / 2;
        int hidden = 0;
        for (int i = 1; i <= charCount; i++) {
            const tchar& ch = chars[i];
            // The end is exclusive: entries 1 to 24 are taken, the same ones TintPalette coloured
            // above.
            const std::set<uint16_t> ramp(CharPalettes[i].stand->begin() + 1, CharPalettes[i].stand->begin() + 25);
            const tscreenpos at = WorldToScreen(ch.pivotX, ch.pivotY, 0);
            bool seen = false;
            // The window is cut to the frame. A foot at (596, 567) is searched in rows 507 to 586
            // and columns 566 to 625, stopping at the first hit.
            for (int y = std::max(0, at.y - 60); y < std::min(600, at.y + 20) && !seen; y++)
                for (int x = std::max(0, at.x - 30); x < std::min(800, at.x + 30) && !seen; x++)
                    seen = ramp.count(row0[y * stride + x]) > 0;
            hidden += !seen;
        }
        EXPECT_LE(hidden, 1);
    }
}
