// SPDX-License-Identifier: GPL-3.0-or-later
// A player's pad named beside his key: on the set-up screen, where the
// selection frame takes the pad's line in, and in the match's player panel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/scene.h"
#include "platform/gamepad.h"
#include "platform/paths.h"
#include "tests/frame_fixture.h"
#include "ui/setup.h"
#include "phones/seated.h"
#include "ui/padname.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"

namespace {
struct PadName : FrameTest {
    static void SetUpTestSuite() {
        SetDataDir(GAME_DIR);
        LoadSprites();
    }
    void SetUp() override {
        FrameTest::SetUp();
        TextCanvas = BackCanvas;
        Pads = tpads{};
        PadSlots = {};
        InitRoster();
        SetupSlot = 0;
        GameMode = 7;
        charCount = 0;
    }
    void TearDown() override {
        Pads = tpads{};
        TextCanvas = nullptr;
        FrameTest::TearDown();
    }
    // Pixels in [x0, x1) x [y0, y1) that differ from `background`.
    int Marked(int x0, int y0, int x1, int y1, uint16_t background = 0) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != background) ++n;
        return n;
    }
    // The lowest marked row of column x between y0 and y1, -1 for none.
    int LowestMarked(int x, int y0, int y1) {
        for (int y = y1 - 1; y >= y0; --y)
            if (At(x, y) != 0) return y;
        return -1;
    }
};
}  // namespace

TEST_F(PadName, NamedOnlyWhileConnected) {
    AddPad(Pads, 40);
    AddPad(Pads, 41);
    for (int n = 3; n <= 10; ++n) AddPad(Pads, 40 + n - 1);
    for (int n = 1; n <= 10; ++n) PadSlots[n] = n;
    PadSlots[3] = 7;
    PadSlots[7] = 3;
    RemovePad(Pads, 41);  // pad 2 unplugged
    EXPECT_EQ(PadKeyName(1), "Ovladač 1");
    EXPECT_EQ(PadKeyName(2), "");
    EXPECT_EQ(PadKeyName(7), "Ovladač 3") << "the pad that plays the slot";
    EXPECT_EQ(PadKeyName(10), "Ovladač 10");
}

// A pad's first press on the set-up takes the lowest free slot, as a phone
// does: none a phone or another connected pad holds, none switched on at the
// keyboard while another is free. Afterwards it stays that slot's key.
TEST_F(PadName, APadsFirstPressOnTheSetUpTakesTheLowestFreeSlot) {
    struct tcase {
        const char* what;
        std::vector<int> switchedOn, phones;
        std::vector<std::pair<int, int>> padSlots;  // pad, slot
        std::vector<int> unplugged;                 // pads with a slot, not connected
        int pad;
        bool onSetup;
        int slot;
    } cases[] = {
        {"nothing taken", {}, {}, {}, {}, 3, true, 1},
        {"F1's player keeps his slot", {1}, {}, {}, {}, 1, true, 2},
        {"phones and a pad hold the lowest", {3}, {1, 2}, {{2, 4}}, {}, 1, true, 5},
        {"every slot switched on: the lowest nobody holds", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1}, {}, {}, 1, true, 2},
        {"every slot held", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{1, 10}}, {}, 2, true, 0},
        {"a pad with a slot keeps it", {1, 2, 3}, {}, {{4, 2}}, {}, 4, true, 2},
        {"a pad plays its slot in the match", {}, {}, {{4, 6}}, {}, 4, false, 6},
        {"a pad with no slot is nobody's key in the match", {}, {}, {}, {}, 4, false, 0},
        {"a phone took the slot meanwhile", {}, {2}, {{4, 2}}, {}, 4, true, 1},
        {"an unplugged pad's slot is free", {}, {}, {{1, 1}}, {1}, 2, true, 1},
        {"a pad beyond the tenth plays too", {1, 2}, {}, {}, {}, MaxPads, true, 3},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        InitRoster();
        Pads = tpads{};
        PadSlots = {};
        PhoneSeats = {};
        for (int n = 1; n <= MaxPads; ++n) AddPad(Pads, 100 + n);
        for (int s : c.switchedOn) PlayerDefs[s].active = true;
        for (int s : c.phones) PhoneSeats[s] = true;
        for (auto [pad, slot] : c.padSlots) PadSlots[pad] = slot;
        for (int pad : c.unplugged) RemovePad(Pads, 100 + pad);
        const tinput in = PadPlays(tinput{tsource::Pad, c.pad, c.pad, tcommand::None, 0}, c.onSetup);
        EXPECT_EQ(in.slot, c.slot);
        if (c.slot != 0) {
            EXPECT_EQ(PadHoldingSlot(c.slot), c.pad);
            // Its next press: the same slot.
            EXPECT_EQ(PadPlays(tinput{tsource::Pad, c.pad, c.pad, tcommand::None, 0}, c.onSetup).slot, c.slot);
        }
        for (int n = 1; n <= MaxPads; ++n)
            if (n != c.pad && PadConnected(n) && c.slot != 0) {
                EXPECT_NE(PadSlots[n], c.slot) << "pad " << n;
            }
    }
    // Start and Back are the menus' on every screen; no slot is taken for them.
    PadSlots = {};
    const tinput start = PadPlays(tinput{tsource::Pad, 1, 0, tcommand::Confirm, 0}, true);
    EXPECT_EQ(start.slot, 0);
    EXPECT_EQ(PadSlots[1], 0);
    PhoneSeats = {};
    Pads = tpads{};
}

// Slot 1 sits at x = 5, y = 400; its keyboard key's lines end above y + 96.
TEST_F(PadName, SetupShowsThePadBelowTheKeyAndFramesIt) {
    struct tcase {
        const char* name;
        bool pad, selected;
        bool padLine;     // something drawn where the pad's line goes
        int frameBottom;  // the lowest row of the frame at its right edge, -1: no frame
    } cases[] = {
        {"no pad, not selected", false, false, false, -1},
        {"pad, not selected", true, false, true, -1},
        {"no pad, selected: the frame as always", false, true, false, 500},
        {"pad, selected: the frame takes the pad in", true, true, true, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pads = tpads{};
        if (c.pad) {
            AddPad(Pads, 7);
            PadSlots[1] = 1;
        }
        PlayerDefs[1].active = c.selected;
        SetupSlot = c.selected ? 1 : 0;
        DrawPlayerSetup(*BackCanvas, *bmp);
        // Below the frame's old bottom, above its new one.
        EXPECT_EQ(Marked(5, 502, 75, 509) > 0, c.padLine);
        const int bottom = LowestMarked(5 + 74, 480, 530);
        if (c.frameBottom < 0)
            EXPECT_EQ(bottom, -1);
        else
            EXPECT_NEAR(bottom, c.frameBottom, 1);
        // The next slot knows nothing of pad 1.
        EXPECT_EQ(Marked(85, 497, 155, 509), 0);
    }
}

TEST_F(PadName, PanelShowsThePadUnderTheKey) {
    PlayerDefs[3].active = true;
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad 3 connected" : "no pad");
        Pads = tpads{};
        if (pad) {
            AddPad(Pads, 1);
            AddPad(Pads, 2);
            AddPad(Pads, 3);
            PadSlots[2] = 3;
        }
        BackCanvas->Brush.Color = clBlack;
        BackCanvas->FillRect({0, 0, 800, 600});
        DrawPlayerPanel();
        // The only panel: top 100; the key's line is drawn from 120, the pad's from 133.
        EXPECT_GT(Marked(710, 120, 770, 132), 0);
        EXPECT_EQ(Marked(710, 134, 770, 150) > 0, pad);
    }
}
