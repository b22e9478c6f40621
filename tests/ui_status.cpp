// SPDX-License-Identifier: GPL-3.0-or-later
// The clock format, the status lines of every mode and the player panels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "content/roster.h"
#include "platform/cp1250.h"
#include "tests/frame_fixture.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"

// Checks the clock text, the status lines of the modes, the placing of the player panels and the
// stars for lives, then the drawn display itself. Time is counted in ticks, 18 to a second. The
// status lines and panels are built from globals such as MatchTicks, GameMode and PlayerDefs, so
// the fixtures set these before a test calls StatusLines, PanelSlots or DrawStatus. The last test
// draws each picture twice over the same scene, once with what DrawStatus kept from before and
// once after ForgetDrawnStatus, and compares the two pixel by pixel.
TEST(StatusClock, PadNumberAndFormatTicks) {
    EXPECT_EQ(PadNumber(5, 2), "05");
    EXPECT_EQ(PadNumber(123, 2), "123");
    // The zeros go in front of the whole text, sign included.
    EXPECT_EQ(PadNumber(-1, 3), "0-1");
    struct tcase {
        // Fractions are cut, not rounded: 17 ticks are 0.944 seconds and read 0.94, or 0:00
        // without hundredths. Minus 17 ticks also read 0:00, with no minus sign.
        int32_t ticks;
        bool hundredths;
        const char* want;
    } cases[] = {
        {1234, true, "1:08.55"}, {64800, false, "1:00:00"}, {17, true, "0:00.94"}, {0, true, "0:00.00"},
        {10800, false, "10:00"}, {17, false, "0:00"},       {-17, false, "0:00"},   {64800 + 18 * 61, true, "1:01:01.00"},
        {1, true, "0:00.05"},    {2, true, "0:00.11"},      {9, true, "0:00.50"},
    };
    for (const tcase& c : cases) EXPECT_EQ(FormatTicks(c.ticks, c.hundredths), c.want) << c.ticks;
}

namespace {
struct StatusMatch : testing::Test {
    void SetUp() override {
        MatchTicks = 1234;
        PenaltyTicks = 18 * 5;
        WaypointNo = 3;
        // Modes 1 and 2 show WaypointNo and this count each less one, so 3 and 8 read 2/7.
        AreaCounts[2] = 8;
        EnemyTotal = 0;
        DownedCount = 4;
        charCount = 0;
        // Slots count from 1. Clearing them keeps players made active by an earlier test out of
        // the panels.
        for (int s = 1; s <= SlotCount; s++) PlayerDefs[s] = {};
    }
};
}  // namespace

TEST_F(StatusMatch, LinesOfEveryMode) {
    struct tcase {
        int mode;
        int32_t enemyTotal;
        std::vector<std::string> want;  // UTF-8
    } cases[] = {
        {1, 0, {"Čas: 1:08.55", "Sebráno: 2/7"}},
        {2, 0, {"Čas: 1:08.55", "Penalta: +0:05.00", "Sebráno: 2/7"}},
        {3, 0, {"Čas: 1:08.55", "Zvládnuto: 4"}},
        {4, 19, {"Čas: 1:08.55", "Zvládnuto: 4/19"}},
        {11, 5, {"Čas: 1:08.55", "Zvládnuto: 4/5"}},
        {12, 0, {"Čas: 1:08.55", "Zvládnuto: 4"}},
        {5, 30, {"Vyřízeno: 4"}},
        {13, 30, {"Vyřízeno: 4"}},
        {7, 0, {"Zbývá: 8:51"}},
        {9, 0, {"Zbývá: 8:51"}},
        {6, 0, {}},
        {8, 0, {}},
        {10, 0, {}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.mode);
        GameMode = c.mode;
        EnemyTotal = c.enemyTotal;
        std::array<std::string, 3> lines;
        const int32_t n = StatusLines(lines);
        // A wrong count must end the test here, since the loop below indexes both lines and c.want
        // up to n.
        ASSERT_EQ(n, int32_t(c.want.size()));
        for (int32_t k = 0; k < n; k++) EXPECT_EQ(lines[size_t(k)], c.want[size_t(k)]);
    }
}

TEST_F(StatusMatch, CountdownStopsAtZero) {
    GameMode = 7;
    // The countdown runs from 10800 ticks, ten minutes. At 10782 there are 18 ticks left, one
    // second; at 10783 the 17 left already read 0:00. At 10900 the difference is -100, yet the
    // text stays at zero.
    struct tcase {
        int32_t ticks;
        const char* want;
    } cases[] = {{0, "Zbývá: 10:00"}, {10782, "Zbývá: 0:01"}, {10783, "Zbývá: 0:00"},
                 {10817, "Zbývá: 0:00"}, {10900, "Zbývá: 0:00"}};
    for (const tcase& c : cases) {
        MatchTicks = c.ticks;
        std::array<std::string, 3> lines;
        ASSERT_EQ(StatusLines(lines), 1);
        EXPECT_EQ(lines[0], c.want) << c.ticks;
    }
}

TEST_F(StatusMatch, PanelsFollowTheActiveSlots) {
    std::array<tpanelslot, 10> panels;
    EXPECT_EQ(PanelSlots(panels), 0);
    for (int s : {2, 5, 9}) PlayerDefs[s].active = true;
    // Slot 5's panel belongs to his last character; slot 9 has none.
    const int owners[] = {5, 2, -1, 5, 0};
    for (int owner : owners) {
        // Characters count from 1, hence the increment before use. Slot 5 owns characters 1 and 4,
        // slot 2 owns character 2.
        chars[++charCount] = {};
        chars[charCount].player = owner;
    }
    ASSERT_EQ(PanelSlots(panels), 3);
    // Tops go down in steps of 50 by place among the active slots, not by slot number. Character 0
    // means the slot has none.
    const tpanelslot want[] = {{2, 100, 2}, {5, 150, 4}, {9, 200, 0}};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(panels[size_t(k)].slot, want[k].slot);
        EXPECT_EQ(panels[size_t(k)].top, want[k].top);
        EXPECT_EQ(panels[size_t(k)].character, want[k].character);
    }
}

TEST(StatusPanel, LivesStars) {
    EXPECT_EQ(LivesText(3, true), " * * *");
    // A false flag takes one star away, but with no lives left the text is simply empty.
    EXPECT_EQ(LivesText(3, false), " * *");
    EXPECT_EQ(LivesText(1, false), "");
    EXPECT_EQ(LivesText(0, true), "");
    EXPECT_EQ(LivesText(0, false), "");
}

namespace {
// The status display over a scene that changes from picture to picture as a
// match's does: wherever a part is put back from last time instead of
// being drawn, the picture must come out exactly as drawing it would.
struct StatusKept : FrameTest {
    void SetUp() override {
        FrameTest::SetUp();
        TextCanvas = BackCanvas;
        BackCanvas->Font.Bold = true;
        InitRoster();
        charCount = 0;
        MatchTicks = 40;  // the name tags over the heads are up too
    }
    void TearDown() override {
        // Undone before the base fixture ends, so that no later test draws through this test's
        // canvas.
        TextCanvas = nullptr;
        charCount = 0;
        FrameTest::TearDown();
    }
    // Pixel (x, y) lands at y * 800 + x, which the failure message of the comparison turns back
    // into a position.
    std::vector<uint16_t> Shown() {
        std::vector<uint16_t> out;
        for (int y = 0; y < 600; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(bmp->ScanLine(y));
            out.insert(out.end(), row, row + 800);
        }
        return out;
    }
    // The offset into scene counts 16-bit pixels, while the length given to memcpy counts bytes.
    void Paint(const std::vector<uint16_t>& scene) {
        for (int y = 0; y < 600; ++y)
            std::memcpy(bmp->ScanLine(y), scene.data() + size_t(y) * 800, 800 * 2);
    }
};

TEST_F(StatusKept, PutBackExactlyAsDrawn) {
    const char* names[] = {"Žofie Gabčíková", "Jan", "Ťapka", "Quido Gyöngyösi", "Eva", "Pepa", "jj", "Ďábel",
                           "Kryštof Ýpsilon", "Al"};
    // These modes differ in their status lines: none, one countdown, three lines, one count. The
    // first frame of a mode also meets what was kept from the mode before.
    for (const int mode : {6, 7, 2, 13}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        GameMode = mode;
        charCount = 0;
        for (int s = 1; s <= SlotCount; s++) {
            // Slot 4 gets a character but no panel, so the later panels move up one place.
            PlayerDefs[s].active = s != 4;
            PlayerDefs[s].name = W(names[s - 1]);
            MatchSlots[s].lives = 3;
            MatchSlots[s].score = s * 7;
            AddChar(1000 + 800 * s, 2000 + 1200 * s, s);
        }
        // A fixed seed makes the same pictures on every run, so a failing frame can be reproduced.
        uint32_t seed = 99;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        std::vector<uint16_t> scene(800 * 600);
        for (uint16_t& p : scene) p = uint16_t(next() >> 9);
        for (int frame = 0; frame < 40; ++frame) {
            switch (frame % 6) {
            case 0: break;  // nothing moved
            case 1:         // far from the texts only
                for (int k = 0; k < 2000; ++k) scene[size_t(next() % 600) * 800 + next() % 300] = uint16_t(next());
                break;
            case 2:  // one pixel somewhere in the right part, under a text or beside it
                scene[size_t(next() % 600) * 800 + 360 + next() % 440] = uint16_t(next());
                break;
            case 3:  // the corner the panels take their colour from
                scene[0] = uint16_t(next());
                break;
            case 4:  // the match goes on
                // One tick more than a second, so even a clock in whole seconds changes.
                MatchTicks += 19;
                DownedCount = frame;
                MatchSlots[1 + int(next() % 10)].score += 1;
                MatchSlots[2].lives = frame % 4;
                chars[3].active = !chars[3].active;
                break;
            default:
                for (uint16_t& p : scene) p = uint16_t(next() >> 9);
            }
            Paint(scene);
            DrawStatus();
            const std::vector<uint16_t> got = Shown();
            // The scene is laid down afresh to wipe out the first drawing; otherwise the second
            // would draw over its own texts.
            Paint(scene);
            ForgetDrawnStatus();
            DrawStatus();
            const std::vector<uint16_t> want = Shown();
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(want[i], got[i]) << "frame " << frame << " at " << i % 800 << "," << i / 800;
        }
    }
}
}  // namespace
