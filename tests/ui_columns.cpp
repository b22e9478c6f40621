// SPDX-License-Identifier: GPL-3.0-or-later
// Texts drawn in columns (set-up slots, player panels, the top ten, the
// versus lines) stay in their columns with ten long Czech names, measured
// with the game's real face; what is stored is never shortened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/scene.h"
#include "platform/cp1250.h"
#include "platform/paths.h"
#include "tests/frame_fixture.h"
#include "ui/setup.h"
#include "ui/UHiScore.h"
#include "ui/names.h"
#include "ui/results.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"

namespace {
const char* const kLongNames[10] = {"Žofie Řeháková",  "Přemysl Šťastný", "Ludmila Žďárská", "Bohumil Hrábek",
                                    "Jaroslav Čížek",  "Květa Dvořáková", "Čeněk Žďárský",   "Radomír Šťovík",
                                    "Mečislav Štěpán", "Bořivoj Ďurčík"};

struct Columns : FrameTest {
    static void SetUpTestSuite() {
        SetDataDir(GAME_DIR);
        LoadSprites();
    }
    void SetUp() override {
        FrameTest::SetUp();
        TextCanvas = BackCanvas;
        BackCanvas->Font.Bold = true;
        InitRoster();
        for (int i = 1; i <= SlotCount; ++i) {
            PlayerDefs[i].name = W(kLongNames[i - 1]);
            PlayerDefs[i].active = true;
        }
        charCount = 0;
        SetupSlot = 0;
    }
    void TearDown() override {
        TextCanvas = nullptr;
        FrameTest::TearDown();
    }
    bool Black(int x, int y) { return bmp->PixelColor(x, y) == clBlack; }
    // The columns x0..x1 (exclusive) of the rows y0..y1 hold nothing.
    bool BlackArea(int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!Black(x, y)) return false;
        return true;
    }
    // The rightmost column with anything drawn in rows y0..y1, or -1.
    int RightmostInk(int x0, int x1, int y0, int y1) {
        for (int x = x1 - 1; x >= x0; --x)
            for (int y = y0; y < y1; ++y)
                if (!Black(x, y)) return x;
        return -1;
    }
    void ExpectNamesKept() {
        for (int i = 1; i <= SlotCount; ++i) EXPECT_EQ(ToUtf8(PlayerDefs[i].name), kLongNames[i - 1]);
    }
};
}  // namespace

TEST_F(Columns, SetupSlotsKeepToTheirColumns) {
    GameMode = 7;
    DrawPlayerSetup(*BackCanvas, *BackBitmap);
    // Below the figures' rings only the slot's texts are drawn; the pixels
    // before the next slot (and the screen edge) stay clear, but for the one
    // the hook of a "J" may hang into at the next slot's start.
    for (int i = 1; i <= SlotCount; ++i) {
        const int x = 5 + 80 * (i - 1);
        SCOPED_TRACE(i);
        EXPECT_TRUE(BlackArea(x + 72, std::min(x + 79, 800), 434, 500));
        // Given names over surnames, each cut only where it must be.
        EXPECT_GT(RightmostInk(x, x + 72, 434, 464), x + 50) << "the name is shortened, not left out";
    }
    ExpectNamesKept();
}

TEST_F(Columns, PanelNamesAndKeysEndBeforeTheEdgeAndTheNumbers) {
    // The yellow key name of slot 4 ("Mezerník") beside its score or lives:
    // yellow ink has no blue, the white score and the blue-grey stars have.
    for (int mode : {6, 7, 10}) {
        SCOPED_TRACE(mode);
        GameMode = mode;
        for (int i = 1; i <= SlotCount; ++i) {
            MatchSlots[i].score = 12345;
            MatchSlots[i].lives = 3;
        }
        BackCanvas->Brush.Color = clBlack;
        BackCanvas->FillRect({0, 0, 800, 600});
        DrawPlayerPanel();
        for (int k = 0; k < SlotCount; ++k) {
            const int a = 100 + 50 * k;
            EXPECT_LT(RightmostInk(700, 800, a, a + 18), 799) << "panel " << k + 1 << "'s name runs off the screen";
        }
        const int a = 100 + 50 * 3;
        int keyRight = -1, numberLeft = 800;
        for (int y = a + 20; y < a + 38; ++y)
            for (int x = 700; x < 800; ++x) {
                // Faint edge pixels lose their blue in 16 bits; the cores decide.
                const TColor c = bmp->PixelColor(x, y);
                const uint32_t red = c & 0xFF, blue = (c >> 16) & 0xFF;
                if (red >= 96 && blue == 0) keyRight = std::max(keyRight, x);
                else if (blue >= 96) numberLeft = std::min(numberLeft, x);
            }
        EXPECT_GT(keyRight, 720);
        if (mode == 10) EXPECT_EQ(numberLeft, 800);
        else EXPECT_LT(keyRight + 1, numberLeft);
    }
    ExpectNamesKept();
}

TEST_F(Columns, TopTenKeysShowWholeNamesReadablyWithinTheirPlace) {
    ClearHighScores();
    TourBothRooms = false;
    NewBest = false;
    MatchResult = {};
    // Teams of long names, one more in every place: in the last all ten.
    for (int k = 1; k <= 10; ++k) {
        std::string key;
        for (int i = 0; i < k; ++i) key += (i > 0 ? "+" : "") + PlayerDefs[(k + i - 1) % 10 + 1].name;
        HiScoreNames.push_back({key, {}});
        HiScoreNames.back().score.players = 3;
        HiScoreNames.back().score.results[11][1] = {400 + k, 100 - k};
        HiScoreTable[11][1][3][k] = k;
    }
    const std::string kept = HiScoreNames[9].key;
    DrawResults(*BackCanvas, 11, 1, 3);
    for (int k = 1; k <= 10; ++k) {
        const int y = 100 + 40 * (k - 1);
        SCOPED_TRACE(k);
        const std::string& key = HiScoreNames[size_t(k - 1)].key;
        const tkeylines lines = KeyLines(key);
        std::string joined;
        for (const std::string& line : lines.lines) joined += line;
        // Whole names, and for a team too big for its place the first of
        // them and how many more.
        const std::vector<std::string> names = SplitKey(key);
        std::string head;
        for (int i = 0; i < lines.shownNames; ++i) head += (i > 0 ? "+" : "") + names[size_t(i)];
        if (lines.shownNames < int(names.size())) head += MoreNames(int(names.size()) - lines.shownNames);
        EXPECT_EQ(joined, head) << "a name is cut";
        EXPECT_GE(lines.shownNames, 1);
        EXPECT_LE(lines.lines.size(), 2u);
        EXPECT_GE(lines.size, 10) << "too small to be read";
        if (k == 1) {
            EXPECT_EQ(lines.size, 14) << "a name that fits keeps the usual size and line";
        }
        if (k <= 2) {
            EXPECT_EQ(lines.shownNames, k) << "a team of two is named whole";
        }
        EXPECT_TRUE(BlackArea(412, 420, y - 8, y + 32)) << "the key ends before the count";
        if (k > 1) {
            EXPECT_GT(RightmostInk(80, 412, y - 8, y + 32), 300) << "wrapped only where a line is full";
        }
        EXPECT_FALSE(BlackArea(420, 440, y, y + 24)) << "the count";
        // One place's lines and the next place's do not run together: between
        // them lies a row crossed by no more than a tail or an accent.
        if (k < 10) {
            int thinnest = 332;
            for (int row = y + 26; row < y + 38; ++row) {
                int ink = 0;
                for (int x = 80; x < 412; ++x) ink += !Black(x, row);
                thinnest = std::min(thinnest, ink);
            }
            EXPECT_LE(thinnest, 6);
        }
    }
    EXPECT_TRUE(BlackArea(0, 800, 502, 552)) << "nothing under an older list";
    // The team just played, when its place could not name it all, is named
    // in full under the list.
    HiScoreIndex = 9;
    NewBest = true;
    DrawResults(*BackCanvas, 11, 1, 3);
    EXPECT_FALSE(BlackArea(50, 750, 502, 552));
    EXPECT_GT(RightmostInk(50, 800, 502, 552), 600) << "the team's names are spread over the lines";
    HiScoreIndex = 0;
    DrawResults(*BackCanvas, 11, 1, 3);
    EXPECT_TRUE(BlackArea(0, 800, 502, 552)) << "a team of one is named whole in its place";
    NewBest = false;
    EXPECT_EQ(HiScoreNames[9].key, kept);
    EXPECT_EQ(SplitKey(kept).size(), 10u);
    ClearHighScores();
}

TEST_F(Columns, VersusLinesNameEveryoneClearOfThePanelsAndTheHint) {
    const TColor yellow = RGBHex(0xFFFF00);
    auto check = [&]() {
        const std::string text = VersusResultText();
        for (int i = 1; i <= SlotCount; ++i)
            EXPECT_NE(text.find(kLongNames[i - 1]), std::string::npos) << kLongNames[i - 1] << " is left off";
        BackCanvas->Brush.Color = clBlack;
        BackCanvas->FillRect({0, 0, 800, 600});
        DrawVersusResults(*BackCanvas);
        int right = -1, top = 600, bottom = -1;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (bmp->PixelColor(x, y) == yellow) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_LT(right, 706) << "a line reaches the player panels";
        EXPECT_GT(top, 20);
        EXPECT_LT(bottom, 550) << "the names run into the hint line";
    };
    GameMode = 7;  // all ten share the first place
    check();
    for (int i = 1; i <= SlotCount; ++i) MatchSlots[i].score = i % 3 == 0 ? 5 : i;  // eight places, one of three
    check();
    GameMode = 6;
    for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].side = uint8_t(1 + i % 2);
    chars[1] = {};
    chars[1].player = 1;
    chars[1].kind = 2;  // slot 1's side (crooks) still stands
    chars[1].active = true;
    charCount = 1;
    check();
    ExpectNamesKept();
}
