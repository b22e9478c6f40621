// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/modes.h"
#include "platform/cp1250.h"

TEST(Modes, EveryModeHasANameAndADescription) {
    for (int m = 1; m <= ModeCount; ++m) {
        EXPECT_FALSE(ModeNames[m].empty()) << m;
        EXPECT_FALSE(ModeTexts[m].empty()) << m;
    }
    EXPECT_EQ(ModeNames[1], "Nejisté kroky");
    EXPECT_EQ(ModeNames[8], "Pracovní úkony");
    EXPECT_EQ(ModeTexts[8], "tady bude popis...");
    EXPECT_EQ(ModeNames[11], "Pořádková služba - spolupráce");
    EXPECT_EQ(ModeNames[13], "Boj o život - spolupráce");
    EXPECT_EQ(RoomNames[1], "Tělocvična");
    EXPECT_EQ(RoomNames[2], "Hospoda");
    EXPECT_EQ(RoomNames[3], "Dejte to sem všechno");
}

// Each offered mode is reached from its own menu by its own item, and the
// items fit the range the menus keep pictures for.
TEST(Modes, EveryOfferedModeIsReachedFromItsMenu) {
    for (int m = 1; m <= ModeCount; ++m) {
        const tmoderule& r = ModeRules[m];
        EXPECT_GE(r.menuItem, FirstModeItem) << m;
        EXPECT_LE(r.menuItem, LastMenuItem) << m;
        EXPECT_NE(r.menuItem, MenuBack) << m;
        if (r.menu == 0) continue;
        EXPECT_TRUE(r.menu >= 2 && r.menu <= 4) << m;
        EXPECT_EQ(ModeOfMenuItem(r.menu, r.menuItem), m) << "mode " << m << " is hidden behind another";
    }
    // The unfinished mode is in no menu, but its item still names it.
    EXPECT_EQ(ModeRules[8].menu, 0);
    EXPECT_EQ(ModeOfMenuItem(4, 17), 8);
    // The co-operation forms share the training forms' items.
    EXPECT_EQ(FirstModeWithItem(ModeRules[11].menuItem), 3);
}

// The screens break the long texts at CR, whatever the catalogue wrote.
TEST(Modes, TextsAreUtf8WithCrBreaks) {
    auto check = [](const std::string& s, const char* what) {
        EXPECT_EQ(s.find('\n'), std::string::npos) << what;
        for (size_t i = 0; i < s.size();) EXPECT_NE(NextCodePoint(s, i), 0xFFFDu) << what << " at " << i;
    };
    for (int m = 1; m <= ModeCount; ++m) check(ModeTexts[m], "mode");
    for (int r = 1; r <= RoomAnswerCount; ++r) check(RoomTexts[r], "room");
    for (int p = 1; p <= HelpPageCount; ++p) check(HelpTexts[p], "help");
}

TEST(Modes, HelpPagesBeginWithTheirTitles) {
    const char* titles[] = {nullptr, "Hra o jedné klávese", "Trénink", "Spolupráce", "Proti sobě",
                            "Ještě slůvko o zbraních", "A kdo to všechno pro vás připravil?"};
    for (int p = 2; p <= HelpPageCount; ++p) {
        std::string t = std::string(titles[p - 1]) + "\r\r";
        EXPECT_EQ(HelpTexts[p].substr(0, t.size()), t) << p;
    }
}

TEST(Modes, KindsAreRanges) {
    for (int m = 1; m <= ModeCount; ++m)
        EXPECT_EQ(int(IsTrainingMode(m)) + int(IsVersusMode(m)) + int(IsCoopMode(m)), 1) << m;
    EXPECT_TRUE(IsTrainingMode(5));
    EXPECT_TRUE(IsVersusMode(6));
    EXPECT_TRUE(IsVersusMode(10));
    EXPECT_TRUE(IsCoopMode(11));
}

// The rows are read by different parts of the game; a row that contradicts
// itself would show one rule on the screen and play another.
TEST(Modes, RulesOfARowAgree) {
    for (int m = 1; m <= ModeCount; ++m) {
        const tmoderule& r = ModeRules[m];
        SCOPED_TRACE(m);
        // The clock counts down only the limit that decides the match.
        EXPECT_EQ(r.timeLimit > 0, r.status == StatusCountdown);
        // Panels stand for the players of a team game; training has one player.
        EXPECT_EQ(r.panel == PanelNone, r.solo);
        // Scores shown are the scores earned, and lives only where they count.
        EXPECT_EQ(r.panel == PanelScore, r.hitScores || r.beerTap || r.comesBack);
        EXPECT_EQ(r.panel == PanelLives, r.threeLives);
        // Computer figures come with a side, and a match won by clearing the floor has some.
        EXPECT_EQ(r.enemyBase > 0, r.enemyOwner == -1 || r.enemyOwner == -2);
        if (r.winWhenCleared) {
            EXPECT_GT(r.enemyBase, 0);
        }
        EXPECT_TRUE(r.playerSide >= 0 && r.playerSide <= 2);
        // The store files training and team results only; versus is told on the last frame.
        if (r.versus) {
            EXPECT_FALSE(r.recordsTime);
            EXPECT_EQ(r.counted, CountsNothing);
        } else {
            EXPECT_EQ(r.outcome, OutcomeNone);
            EXPECT_NE(r.counted, CountsNothing);
        }
        EXPECT_EQ(r.counted == CountsBottles, r.course);
        if (r.timeWithPenalty) {
            EXPECT_TRUE(r.recordsTime && r.hitPenalty > 0);
        }
    }
    // A mode number from outside the table has no rules at all.
    for (int m : {0, -1, ModeCount + 1}) {
        EXPECT_FALSE(IsTrainingMode(m) || IsVersusMode(m) || IsCoopMode(m)) << m;
        EXPECT_EQ(ModeRule(m).bottleRate, 0) << m;
    }
}
