// SPDX-License-Identifier: GPL-3.0-or-later
// The results screens: the header of the top ten, the blinking new best and
// "your result" line, and the winners' lines of the versus modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/modes.h"
#include "content/roster.h"
#include "gfx/surface.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "ui/UHiScore.h"
#include "ui/results.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"

namespace {

// Checks the texts and pictures that follow a match: strings are compared whole, drawings go into
// 800 by 600 16-bit bitmaps and are judged by their pixels. The functions under test read much of
// their input from globals such as the roster, match slots, figures, high-score table and clock,
// so the fixtures set those first and the tests change single values and ask again. Rows and
// colours are written into the tests, so moving a line on the screen means changing the numbers
// here too.
TEST(ResultsHeader, ModeRoomAndPlayers) {
    // The tour flag counts only together with room 2: mode 4 gives "obě mapy" there but still
    // names the gym for room 1. One player gets no count; 2 to 4 take "hráči", 5 and more "hráčů".
    const struct {
        int mode, room, players;
        bool tour;
        std::string expected;
    } cases[] = {
        {1, 1, 1, false, "Nejisté kroky, Tělocvična:"},
        {4, 2, 1, false, "Zátah, Hospoda:"},
        {4, 2, 1, true, "Zátah, obě mapy:"},
        {4, 1, 1, true, "Zátah, Tělocvična:"},
        {11, 2, 3, false, "Pořádková služba - spolupráce, Hospoda, 3 hráči:"},
        {12, 1, 2, false, "Zátah - spolupráce, Tělocvična, 2 hráči:"},
        {13, 1, 4, false, "Boj o život - spolupráce, Tělocvična, 4 hráči:"},
        {13, 2, 5, true, "Boj o život - spolupráce, obě mapy, 5 hráčů:"},
        {11, 1, 10, false, "Pořádková služba - spolupráce, Tělocvična, 10 hráčů:"},
    };
    for (const auto& c : cases) {
        // ResultsHeader reads this global; it is not among its arguments.
        TourBothRooms = c.tour;
        EXPECT_EQ(ResultsHeader(c.mode, c.room, c.players), c.expected);
    }
    TourBothRooms = false;
}

// InitRoster and a zero charCount empty the line-up, but MatchSlots is not cleared here. Scores
// and lives from an earlier test stay until Player() overwrites both for the slots it switches on.
struct Versus : ::testing::Test {
    void SetUp() override {
        InitRoster();
        charCount = 0;
    }
    static void Player(int slot, int side, int score = 0, int lives = 1) {
        PlayerDefs[slot].active = true;
        PlayerDefs[slot].side = uint8_t(side);
        MatchSlots[slot].score = score;
        MatchSlots[slot].lives = lives;
    }
    // Figures count from 1, hence the increment before the index; chars[0] is not filled. The
    // entry is wiped first, as a test may set charCount back and reuse it. Player 0 stands for a
    // figure run by the computer.
    static void Figure(int player, int kind, bool standing) {
        tchar& ch = chars[++charCount];
        ch = tchar{};
        ch.player = player;
        ch.kind = kind;
        ch.active = standing;
    }
    static std::string Text() { return VersusResultText(); }
};

TEST_F(Versus, PlacesByScoreShareTies) {
    GameMode = 7;
    Player(1, 1, 5);
    Player(2, 1, 3);
    Player(4, 1, 5);
    Player(6, 1, 0);
    // Nine points would take first place, so its absence from the list shows that a slot must be
    // active to be ranked.
    MatchSlots[8].score = 9;  // not playing
    // Equal scores share a place and the next score takes the next number: 5, 5, 3, 0 gives places
    // 1, 1, 2, 3, not 1, 1, 3, 4. Within a place the names go by slot.
    EXPECT_EQ(Text(),
              "1. místo:    Hráč 1, Hráč 4   (5)\r"
              "2. místo:    Hráč 2   (3)\r"
              "3. místo:    Hráč 6   (0)\r");
    GameMode = 9;
    MatchSlots[2].score = 5;
    EXPECT_EQ(Text(),
              "1. místo:    Hráč 1, Hráč 2, Hráč 4   (5)\r"
              "2. místo:    Hráč 6   (0)\r");
}

TEST_F(Versus, PoliceAgainstCrooks) {
    GameMode = 6;
    Player(1, 1, 0, 1);
    Player(3, 2, 0, 1);
    Player(5, 1, 0, 1);
    PlayerDefs[1].name = "Eva";
    PlayerDefs[3].name = "Jan";
    PlayerDefs[5].name = "Ota";
    const std::string policeWin = "VÍŤĚZOVÉ:\r      Eva, Ota\r\rPORAŽENÍ:\r      Jan\r";
    const std::string crooksWin = "VÍŤĚZOVÉ:\r      Jan\r\rPORAŽENÍ:\r      Eva, Ota\r";
    const std::string nobody = "N I K D O   N E V Y H R Á L\r";

    // Ota still stands, so side 1 wins as a whole and Eva is among the winners though she is down.
    // Jan is down on his last life, which puts side 2 out.
    Figure(1, 1, false);
    Figure(3, 2, false);
    Figure(5, 1, true);
    Figure(0, 2, true);  // a computer crook does not keep his side in
    EXPECT_EQ(Text(), policeWin);

    // Only the figures are dropped; names, sides and lives carry over. Ota now has no figure, so
    // he cannot keep his side in, yet he is still listed with the losers.
    charCount = 0;
    Figure(1, 1, false);
    Figure(3, 2, false);
    MatchSlots[3].lives = 2;  // down, but gets up again
    EXPECT_EQ(Text(), crooksWin);

    charCount = 0;
    // Both sides still in gives the same line as both sides out, tried next.
    Figure(1, 1, true);
    Figure(3, 2, true);
    EXPECT_EQ(Text(), nobody);
    charCount = 0;
    Figure(1, 1, false);
    Figure(3, 2, false);
    // Undoes the second life given above; with it, side 2 would win again.
    MatchSlots[3].lives = 1;
    EXPECT_EQ(Text(), nobody);
}

TEST_F(Versus, LastOneStanding) {
    GameMode = 10;
    Player(2, 1);
    Player(7, 1);
    // W stores the name with one byte per letter, while the expected line is a plain literal, so
    // the name has to be converted on its way into the text.
    PlayerDefs[7].name = W("Čeněk");
    Figure(2, 1, false);
    Figure(7, 1, true);
    Figure(0, 1, true);
    EXPECT_EQ(Text(), "Vítězem je: Čeněk\r");
    // chars[1] is slot 2's figure, the first one added. With two players up there is no last one.
    chars[1].active = true;
    EXPECT_EQ(Text(), "N I K D O   N E V Y H R Á L\r");
    // The computer's figure in chars[3] still stands, and still nobody wins.
    chars[1].active = chars[2].active = false;
    EXPECT_EQ(Text(), "N I K D O   N E V Y H R Á L\r");
    GameMode = 8;
    EXPECT_EQ(Text(), "");
}

// A list with two places filled by hand, so no ranking runs. The table numbers names from 1 while
// HiScoreIndex counts from 0: the 2 at place 2 and the index 1 both mean Jan. MatchResult equals
// his listed result. The fake clock starts at 0, which makes the blink depend only on how far a
// test advances it.
struct TopTen : ::testing::Test {
    TBitmap screen{800, 600, pf16bit};
    void SetUp() override {
        UseFakeClock(0);
        ClearHighScores();
        TourBothRooms = false;
        HiScoreNames.push_back({"Eva", {}});
        HiScoreNames.back().score.players = 1;
        HiScoreNames.back().score.results[1][1] = {400, 7};
        HiScoreNames.push_back({"Jan", {}});
        HiScoreNames.back().score.players = 1;
        HiScoreNames.back().score.results[1][1] = {500, 7};
        HiScoreTable[1][1][1][1] = 1;
        HiScoreTable[1][1][1][2] = 2;
        HiScoreIndex = 1;
        NewBest = true;
        MatchResult = {500, 7};
    }
    void TearDown() override { UseRealClock(); }
    // Both colours are reduced to 565 before comparing, since the 16-bit bitmap cannot give back
    // the full values. Rows run from y0 up to but not including y1, over the whole width.
    bool Has(TColor colour, int y0, int y1) const {
        uint16_t c = ColorTo565(colour);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (ColorTo565(screen.PixelColor(x, y)) == c) return true;
        return false;
    }
    bool Blank(int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (ColorTo565(screen.PixelColor(x, y)) != 0) return false;
        return true;
    }
};

TEST_F(TopTen, TheNewBestBlinksWhiteAndNoOwnLineShows) {
    AdvanceFakeClock(100);
    DrawResults(screen.Canvas(), 1, 1, 1);
    EXPECT_TRUE(Has(clWhite, 140, 175)) << "place 2 is the new best";
    EXPECT_FALSE(Has(clWhite, 100, 135));
    EXPECT_TRUE(Blank(520, 600)) << "a listed result has no line of its own";
    // Advances add up, so this draws at 300 ms, in the dark half of the blink. The row must lose
    // its white but not vanish.
    AdvanceFakeClock(200);
    DrawResults(screen.Canvas(), 1, 1, 1);
    EXPECT_FALSE(Has(clWhite, 140, 175));
    EXPECT_FALSE(Blank(140, 175));
}

TEST_F(TopTen, AResultOutsideTheListShowsUnderIt) {
    NewBest = false;
    AdvanceFakeClock(100);
    DrawResults(screen.Canvas(), 1, 1, 1);
    // 100 ms is the white phase, as the test before shows, so the missing white comes from NewBest
    // being off.
    EXPECT_FALSE(Has(clWhite, 0, 600));
    EXPECT_FALSE(Blank(525, 560));
    MatchResult = {};  // a match that counted nothing
    // Drawn over the previous picture without wiping it, so the strip can be blank only if
    // DrawResults clears the old line itself.
    DrawResults(screen.Canvas(), 1, 1, 1);
    EXPECT_TRUE(Blank(525, 560));
}

TEST_F(TopTen, AnEmptyListSaysSoWhereTheFirstPlaceWouldStand) {
    MatchResult = {};
    DrawResults(screen.Canvas(), 3, 2, 1);
    EXPECT_FALSE(Blank(40, 75));
    EXPECT_TRUE(Has(RGBHex(0xFFFF40), 100, 125)) << "in the header's colour";
    EXPECT_TRUE(Blank(130, 600));
}

TEST_F(TopTen, PlacesPointingPastTheNamesAreSkipped) {
    // Only two names exist. An entry past them must leave its row empty instead of reading beyond
    // the list.
    HiScoreTable[1][1][1][3] = 99;
    NewBest = false;
    MatchResult = {};
    DrawResults(screen.Canvas(), 1, 1, 1);
    EXPECT_TRUE(Blank(180, 215));
}

// The outcome over the frozen last frame: the given text, yellow over a
// black shadow two pixels down and right, centred; nothing else changes.
TEST(DecisionBanner, CentredShadowedTextOverTheFrame) {
    for (bool victory : {true, false}) {
        SCOPED_TRACE(victory);
        TBitmap screen(800, 600, pf16bit), ref(800, 600, pf16bit);
        // Both bitmaps start with the same fill and bold font, so a differing pixel can come only
        // from the banner.
        for (TBitmap* b : {&screen, &ref}) {
            b->Canvas().Brush.Color = RGBHex(0x3060A0);
            b->Canvas().FillRect({0, 0, 800, 600});
            b->Canvas().Font.Bold = true;
        }
        // Read back from the bitmap, so it is already rounded to 16 bits and can be compared with
        // later reads.
        const TColor back = screen.PixelColor(0, 0);
        DrawDecisionBanner(screen.Canvas(), victory);

        const std::string text = victory ? "Vítězství!" : "Prohra!";
        TCanvas& r = ref.Canvas();
        r.Font.Size = 24;
        const int w = r.TextWidth(text), h = r.TextHeight(text);
        // DrawShadowText draws on this global canvas. It is cleared afterwards because ref dies at
        // the end of each pass and the pointer would dangle.
        TextCanvas = &r;
        DrawShadowText((800 - w) / 2, (600 - h) / 2, text, 24, 2, 2, clBlack, RGBHex(0xFFFF00));
        TextCanvas = nullptr;

        int left = 800, right = -1, top = 600, bottom = -1, differing = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (screen.PixelColor(x, y) != ref.PixelColor(x, y)) ++differing;
                if (screen.PixelColor(x, y) == back) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_EQ(differing, 0);
        // The shadow reaches two pixels further right and down, which moves the middle of the
        // drawn area by one, from 400 to 401 and from 300 to 301. The tolerance covers the empty
        // edges of the letters.
        EXPECT_NEAR((left + right) / 2.0, 401, 3);
        EXPECT_NEAR((top + bottom) / 2.0, 301, 6);
        EXPECT_LE(right - left, w + 4);
    }
}

}  // namespace

namespace {

// The row of choices under the results: the arrows move along the choices
// offered and stop at either end.
TEST(ResultsChoices, ArrowsMoveAlongWhatIsOffered) {
    using C = tresultchoice;
    // Menu can be reached in each row, whatever the two flags say. A choice not offered is stepped
    // over: with rematch alone, one step from Rematch lands on Menu.
    struct Case {
        bool rematch, watchAgain;
        C from;
        int step;
        C to;
    } cases[] = {
        {true, true, C::Rematch, 1, C::WatchAgain}, {true, true, C::WatchAgain, 1, C::Menu},
        {true, true, C::Menu, 1, C::Menu},          {true, true, C::Menu, -1, C::WatchAgain},
        {true, true, C::Rematch, -1, C::Rematch},   {true, false, C::Rematch, 1, C::Menu},
        {true, false, C::Menu, -1, C::Rematch},     {false, true, C::Menu, -1, C::WatchAgain},
        {false, true, C::WatchAgain, -1, C::WatchAgain}, {false, false, C::Menu, -1, C::Menu},
    };
    for (const Case& c : cases) {
        tresultchoices choices{c.rematch, c.watchAgain, c.from};
        EXPECT_EQ(NextResultChoice(choices, c.step), c.to)
            << c.rematch << c.watchAgain << " from " << int(c.from) << " by " << c.step;
    }
}

// Only the chosen one is bright and framed; a choice not offered is not there.
TEST(ResultsChoices, TheChosenOneStandsOut) {
    TBitmap screen(800, 600, pf16bit);
    auto count = [&](TColor colour) {
        int n = 0;
        for (int y = 540; y < 600; ++y)
            for (int x = 0; x < 800; ++x) n += ColorTo565(screen.PixelColor(x, y)) == ColorTo565(colour);
        return n;
    };
    // Distance from the first to the last column holding this colour. With none at all it is -1 -
    // 800 = -801, which still compares as narrower than a real row.
    auto width = [&] {
        int left = 800, right = -1;
        for (int y = 540; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (ColorTo565(screen.PixelColor(x, y)) == ColorTo565(RGBHex(0xA0A080))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    DrawResultsChoices(screen.Canvas(), {true, true, tresultchoice::Rematch});
    const int bright = count(RGBHex(0xFFFF40)), frame = count(RGBHex(0xE0E0A0)), all = width();
    EXPECT_GT(bright, 20);
    EXPECT_GT(frame, 100);
    // Wipes the first row of choices, whose pixels would otherwise be counted with the second.
    screen.Canvas().FillRect({0, 0, 800, 600});
    DrawResultsChoices(screen.Canvas(), {false, false, tresultchoice::Menu});
    EXPECT_GT(count(RGBHex(0xFFFF40)), 20) << "the menu alone, chosen";
    EXPECT_LT(width(), all) << "the choices not offered are left out";
}

TEST(ResultsBackdrop, TheLastFrameStandsDimmed) {
    TBitmap frame(800, 600, pf16bit), screen(800, 600, pf16bit);
    frame.Canvas().Brush.Color = RGBHex(0xFF8040);
    frame.Canvas().FillRect({0, 0, 800, 600});
    KeepResultsBackdrop(frame);
    frame.Canvas().FillRect({0, 0, 400, 600});  // drawn over meanwhile: the copy stays
    DrawResultsBackdrop(screen.Canvas());
    const uint16_t was = ColorTo565(RGBHex(0xFF8040)), now = ColorTo565(screen.PixelColor(600, 300));
    // Each channel is dimmed by itself in its 565 range, rounding down. At 50 percent, for
    // instance, red 31 would become 15, green 32 would become 16 and blue 8 would become 4.
    EXPECT_EQ(now >> 11, (was >> 11) * ResultsBackdropPercent / 100);
    EXPECT_EQ((now >> 5) & 63, ((was >> 5) & 63) * ResultsBackdropPercent / 100);
    EXPECT_EQ(now & 31, (was & 31) * ResultsBackdropPercent / 100);
    EXPECT_EQ(screen.PixelColor(10, 10), screen.PixelColor(600, 300));
}

}  // namespace
