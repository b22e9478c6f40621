// SPDX-License-Identifier: GPL-3.0-or-later
// Every player finds himself: names over the heads for the first seconds of
// a room, a player down for good greyed on the panel, the selected player's
// whole name and each player's side on the set-up screen, and the hint lines
// of the screens that wait for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Draw/UPic.h"
#include "gfx/scene.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/controls.h"
#include "content/screens.h"
#include "content/settings.h"
#include "gfx/projection.h"
#include "platform/cp1250.h"
#include "platform/paths.h"
#include "tests/frame_fixture.h"
#include "ui/UGrMenu.h"
#include "ui/names.h"
#include "ui/nametags.h"
#include "ui/setup.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/rules.h"

namespace {

struct WhoIsWho : FrameTest {
    static void SetUpTestSuite() {
        SetDataDir(GAME_DIR);
        LoadSprites();
    }
    void SetUp() override {
        FrameTest::SetUp();
        TextCanvas = BackCanvas;
        BackCanvas->Font.Bold = true;
        InitRoster();
        SoloName = W("Hráč");
        charCount = 0;
        SetupSlot = 0;
        GameMode = 7;
        MatchTicks = RoomStartTicks = 0;
        Fill(0x000000);
    }
    void TearDown() override {
        TextCanvas = nullptr;
        FrameTest::TearDown();
    }
    void Fill(uint32_t rgb) {
        BackCanvas->Brush.Style = bsSolid;
        BackCanvas->Brush.Color = RGBHex(rgb);
        BackCanvas->FillRect({0, 0, 800, 600});
    }
    // Pixels of exactly this colour (as 16 bits hold it) in the rectangle.
    int Count(TColor colour, int x0, int y0, int x1, int y1) {
        const uint16_t c = ColorTo565(colour);
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(600, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(800, x1); ++x) n += At(x, y) == c;
        return n;
    }
    static void Player(int slot, const char* name, int x, int y) {
        PlayerDefs[slot].active = true;
        PlayerDefs[slot].name = W(name);
        AddChar(x, y, slot);
        ComputePose(chars[charCount]);
    }
};

TEST(PlayerOut, DownForGoodOnlyWhereNothingBringsHimBack) {
    const struct {
        int mode;
        bool standing;
        int lives;
        bool out;
    } cases[] = {
        {6, true, 1, false},   // standing
        {6, false, 3, false},  // down, but gets up again
        {6, false, 2, false},
        {6, false, 1, true},   // the third fall
        {7, false, 1, false},  // comes back elsewhere
        {9, false, 0, false},
        {10, false, 3, true},  // one life only, whatever the count says
        {10, true, 3, false},
        {11, false, 3, true},  // together against the computer: out when down
        {13, false, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " standing " << c.standing << " lives " << c.lives);
        InitRoster();
        GameMode = c.mode;
        charCount = 0;
        PlayerDefs[4].active = true;
        MatchSlots[4].lives = c.lives;
        AddChar(5000, 5000, 4);
        chars[charCount].active = c.standing;
        AddChar(6000, 6000, 5);  // another player's figure standing changes nothing
        EXPECT_EQ(PlayerOut(4), c.out);
        EXPECT_FALSE(PlayerOut(7)) << "a slot without a figure";
    }
    charCount = 0;
}

TEST_F(WhoIsWho, PanelGreysAPlayerDownForGood) {
    GameMode = 10;
    Player(1, "Eva", 3000, 4000);
    Player(2, "Jan", 6000, 9000);
    chars[2].active = false;
    DrawPlayerPanel();
    // Name rows of the two panels: Eva's at 100, Jan's at 150.
    EXPECT_GT(Count(PlayerColours[1], 710, 100, 800, 140), 20);
    EXPECT_EQ(Count(RGBHex(0x808080), 710, 100, 800, 140), 0);
    EXPECT_EQ(Count(PlayerColours[2], 710, 150, 800, 190), 0);
    EXPECT_GT(Count(RGBHex(0x808080), 710, 150, 800, 190), 20) << "name and key in grey";
    charCount = 0;
}

TEST_F(WhoIsWho, PanelNamesAlikeReadApart) {
    Player(1, "Bartoloměj Kříž", 3000, 4000);
    Player(2, "Bartoloměj Šťas", 6000, 9000);
    std::array<tpanelslot, SlotCount> panels;
    ASSERT_EQ(PanelSlots(panels), 2);
    const std::vector<std::string> shown = DistinctShortNames({PlayerDefs[1].name, PlayerDefs[2].name}, 10, 89);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0].substr(shown[0].size() - 3), " K.");
    // Drawn as computed: the two name rows differ.
    DrawPlayerPanel();
    int differing = 0;
    for (int y = 100; y < 118; ++y)
        for (int x = 710; x < 800; ++x)
            differing += (At(x, y) == ColorTo565(PlayerColours[1])) != (At(x, y + 50) == ColorTo565(PlayerColours[2]));
    EXPECT_GT(differing, 20);
    charCount = 0;
}

TEST_F(WhoIsWho, NameTagsForTheFirstThreeSecondsOfEachRoom) {
    const struct {
        int32_t ticks, roomStart;
        bool shown;
    } cases[] = {{0, 0, true}, {53, 0, true}, {54, 0, false}, {600, 0, false}, {600, 580, true}, {634, 580, false}};
    for (const auto& c : cases) {
        MatchTicks = c.ticks;
        RoomStartTicks = c.roomStart;
        EXPECT_EQ(NameTagsShown(), c.shown) << c.ticks << " from " << c.roomStart;
    }
    // The pub of a tour starts its own three seconds.
    GameMode = 11;
    TourBothRooms = true;
    RoomNo = 1;
    PlayerDefs[1].active = PlayerDefs[2].active = true;
    StartMatch(false);
    EXPECT_EQ(RoomStartTicks, 0);
    MatchTicks = 700;
    RoomNo = 2;
    StartMatch(true);
    EXPECT_EQ(MatchTicks, 700);
    EXPECT_EQ(RoomStartTicks, 700);
    EXPECT_TRUE(NameTagsShown());
    TourBothRooms = false;
    charCount = 0;
    MatchTicks = RoomStartTicks = 0;
}

// The settings: names always or never, and each player's number over his head.
TEST_F(WhoIsWho, TheSettingsChooseNamesAndNumbers) {
    Player(3, "Eva", 5100, 7600);
    Player(10, "Jan", 9000, 2000);
    const struct {
        tnametags names;
        bool numbers;
        int32_t ticks;
        const char* first;  // the tag over slot 3, "" for none
    } cases[] = {
        {tnametags::start, false, 0, "Eva"},   {tnametags::start, false, 100, ""},
        {tnametags::always, false, 100, "Eva"}, {tnametags::never, false, 0, ""},
        {tnametags::never, true, 0, "3"},       {tnametags::start, true, 0, "3 Eva"},
        {tnametags::start, true, 100, "3"},
    };
    for (const auto& c : cases) {
        Settings.nameTags = c.names;
        Settings.numbers = c.numbers;
        MatchTicks = c.ticks;
        std::array<tnametag, SlotCount> tags;
        Fill(0x000000);
        DrawNameTags();
        const bool drawn = Count(PlayerColours[3], 0, 0, 800, 600) > 0;
        EXPECT_EQ(drawn, *c.first != 0) << c.first;
        if (*c.first) {
            ASSERT_EQ(PlaceNameTags(tags), 2);
            EXPECT_EQ(tags[0].text, W(c.first));
            EXPECT_EQ(tags[1].text, c.numbers ? (NameTagsShown() ? "10 Jan" : "10") : "Jan");
        }
    }
    Settings = tsettings{};
    MatchTicks = 0;
    charCount = 0;
}

TEST_F(WhoIsWho, NameTagsStandOverTheirHeadsInTheirColoursApart) {
    // A crowd: four players within a few figures of each other, two alike.
    Player(1, "Bartoloměj Kříž", 5000, 7000);
    Player(3, "Bartoloměj Šťas", 5300, 7200);
    Player(5, "Eva", 5100, 7600);
    Player(10, "Jan", 9000, 2000);
    std::array<tnametag, SlotCount> tags;
    const int32_t n = PlaceNameTags(tags);
    ASSERT_EQ(n, 4);
    for (int32_t i = 0; i < n; ++i) {
        const tnametag& t = tags[size_t(i)];
        SCOPED_TRACE(t.text);
        const tchar& ch = chars[i + 1];
        const tscreenpos head = WorldToScreen(ch.head.x, ch.head.y, ch.head.z);
        EXPECT_LE(t.box.bottom, head.y - 24) << "above the bars";
        EXPECT_NEAR((t.box.left + t.box.right) / 2, head.x, 1);
        for (int32_t j = i + 1; j < n; ++j) {
            const TRect& a = t.box;
            const TRect& b = tags[size_t(j)].box;
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << "covers " << tags[size_t(j)].text;
            EXPECT_NE(t.text, tags[size_t(j)].text);
        }
    }
    EXPECT_EQ(tags[3].text, "Jan");
    DrawNameTags();
    for (int32_t i = 0; i < n; ++i) {
        const TRect& b = tags[size_t(i)].box;
        EXPECT_GT(Count(PlayerColours[tags[size_t(i)].slot], b.left, b.top, b.right, b.bottom), 15);
    }
    // After three seconds nothing is drawn.
    Fill(0x000000);
    MatchTicks = NameTagTicks;
    DrawNameTags();
    EXPECT_EQ(Count(clBlack, 0, 0, 800, 600), 800 * 600);
    // In training the one figure carries the single player's name.
    GameMode = 3;
    MatchTicks = 0;
    charCount = 0;
    SoloName = W("Pepa");
    Player(1, "Hráč 1", 5000, 7000);
    ASSERT_EQ(PlaceNameTags(tags), 1);
    EXPECT_EQ(tags[0].text, "Pepa");
    charCount = 0;
}

// Between two steps the figures are drawn on their way; a tag left at the
// last step's head would hop after its figure at every step.
TEST_F(WhoIsWho, NameTagsFollowTheHeadsThePictureShows) {
    Player(1, "Eva", 5000, 7000);
    std::array<tnametag, SlotCount> tags;
    const auto centre = [&tags] { return (tags[0].box.left + tags[0].box.right) / 2; };
    const auto headX = [](const tchar& ch) { return WorldToScreen(ch.head.x, ch.head.y, ch.head.z).x; };
    auto onTheWay = std::make_unique<OneBased<tchar, MaxChars>>(chars);
    (*onTheWay)[1].head.x += 600;
    ASSERT_GT(std::abs(headX((*onTheWay)[1]) - headX(chars[1])), 5);
    tsceneview view = WorldSceneView();
    view.chars = onTheWay.get();
    DrawSceneOf(view);
    ASSERT_EQ(PlaceNameTags(tags), 1);
    EXPECT_NEAR(centre(), headX((*onTheWay)[1]), 1) << "over the head as drawn between steps";
    // Once the world steps on, the copies are out of date.
    ++MatchTicks;
    ASSERT_EQ(PlaceNameTags(tags), 1);
    EXPECT_NEAR(centre(), headX(chars[1]), 1);
    --MatchTicks;
    DrawScene();
    ASSERT_EQ(PlaceNameTags(tags), 1);
    EXPECT_NEAR(centre(), headX(chars[1]), 1) << "a step's picture shows the world's own";
    charCount = 0;
}

TEST_F(WhoIsWho, SetupShowsTheSelectedWholeNameAndSidesWhereSidesFight) {
    const TColor police = RGBHex(0xC0C0FF), crooks = RGBHex(0xFFC080);
    for (int i = 1; i <= 4; ++i) {
        PlayerDefs[i].active = true;
        PlayerDefs[i].side = uint8_t(i % 2 + 1);
    }
    PlayerDefs[3].name = W("Bartoloměj Kříž");
    const struct {
        int mode, selected;
        bool sides;
    } cases[] = {{6, 3, true}, {6, 0, true}, {7, 3, false}, {10, 0, false}, {11, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " selected " << c.selected);
        GameMode = c.mode;
        SetupSlot = c.selected;
        DrawPlayerSetup(*BackCanvas, *bmp);
        const int selectedName = Count(PlayerColours[3], 0, 318, 800, 356);
        if (c.selected) {
            // Wider than the slot's 72 pixels: the whole name, not a short one.
            int left = 800, right = -1;
            for (int y = 318; y < 356; ++y)
                for (int x = 0; x < 800; ++x)
                    if (At(x, y) == ColorTo565(PlayerColours[3])) left = std::min(left, x), right = std::max(right, x);
            EXPECT_GT(right - left, 150);
            EXPECT_NEAR((left + right) / 2, 400, 4);
        } else {
            EXPECT_EQ(selectedName, 0);
        }
        // Slot i's side is read below its key, at y = 496.
        for (int i = 1; i <= 4; ++i) {
            const int x = 5 + 80 * (i - 1);
            const TColor side = PlayerDefs[i].side == 1 ? police : crooks;
            EXPECT_EQ(Count(side, x, 496, x + 72, 510) > 5, c.sides) << "slot " << i;
        }
        EXPECT_EQ(Count(police, 5 + 80 * 4, 496, 800, 510), 0) << "no side under a slot nobody plays";
    }
}

TEST_F(WhoIsWho, ScreensThatWaitSayThatAKeyGoesOn) {
    auto hintInk = [&] { return 800 * 50 - Count(clBlack, 0, 550, 800, 600); };
    GameMode = 4;
    DrawModeIntro();
    EXPECT_GT(hintInk(), 100) << "the mode description";
    // The name box replaces the hint of the screen frozen beneath it with its own.
    GameMode = 7;
    PlayerDefs[1].active = true;
    SetupSlot = 1;
    DrawPlayerSetup(*BackCanvas, *bmp);
    PlayerSetupKey(KeyInput('J'));
    DrawNameEntry(*BackCanvas);
    TBitmap ref(800, 600, pf16bit);
    ref.Canvas().Brush.Color = clBlack;
    ref.Canvas().FillRect({0, 0, 800, 600});
    DrawHintLine(ref.Canvas(), "ENTER potvrzení      ESC beze změny");
    TextCanvas = BackCanvas;
    int differing = 0;
    for (int y = 550; y < 600; ++y)
        for (int x = 0; x < 800; ++x) differing += At(x, y) != reinterpret_cast<const uint16_t*>(ref.ScanLine(y))[x];
    EXPECT_EQ(differing, 0);
    EXPECT_GT(hintInk(), 100);
}

}  // namespace
