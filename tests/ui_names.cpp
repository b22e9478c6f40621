// SPDX-License-Identifier: GPL-3.0-or-later
// Names where room is short: shortened forms that keep two players apart,
// the set-up slot's two lines, and lists of names wrapped instead of cut.
// Widths are counted in letters here (ten pixels each, the ellipsis too),
// so every expected form can be read off the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1250.h"
#include "ui/names.h"

namespace {

// Counts code points, not bytes: in UTF-8 "Kříž" takes seven bytes but measures 40, so accents do
// not eat into a width.
int Letters(const std::string& s) { return int(CodePointCount(s)) * 10; }

TEST(ShortNames, StayApartAndFit) {
    // The names of one case are shortened together, since a form depends on its neighbours. At ten
    // letters "Jan Dvořák" fits whole, so "Jan D." is enough for Dvořáček, while Nováček and
    // Nováková share an initial and need "Jan Nováč." and "Jan Novák.".
    const struct {
        const char* what;
        int letters;
        std::vector<std::string> names, expected;
    } cases[] = {
        {"names that fit stay whole", 15,
         {"Adéla Veselá", "Bartoloměj Kříž"},
         {"Adéla Veselá", "Bartoloměj Kříž"}},
        {"the surname's initial after the whole given name", 13,
         {"Bartoloměj Kříž", "Bartoloměj Šťas", "Eva"},
         {"Bartoloměj K.", "Bartoloměj Š.", "Eva"}},
        {"the given name cut to make room for the initial", 9,
         {"Bartoloměj Kříž", "Bartoloměj Šťas"},
         {"Barto… K.", "Barto… Š."}},
        {"alike initials take more of the surname", 10,
         {"Jan Nováček", "Jan Nováková", "Jan Dvořák", "Jan Dvořáček"},
         {"Jan Nováč.", "Jan Novák.", "Jan Dvořák", "Jan D."}},
        {"then the ends of names that still read alike", 9,
         {"Jan Novák", "Jan Nováček", "Jan Nováková"},
         {"Jan Novák", "Jan Nov…k", "Jan Nov…á"}},
        {"one word keeps its end when its head reads alike", 10,
         {"Kratochvílová1", "Kratochvílová2", "Kratochvílová"},
         {"Kratochv…1", "Kratochv…2", "Kratochv…á"}},
        {"players of the same name stay as they are", 6,
         {"Jan Novák", "Jan Novák"},
         {"Jan N.", "Jan N."}},
        {"a single long word alone is cut at its end", 6, {"Kratochvílová"}, {"Krato…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> shown = DistinctShortNames(std::vector<std::string>(c.names), c.letters * 10, Letters);
        EXPECT_EQ((shown), c.expected);
        // Checked apart from the table, so an expected form that is itself too wide cannot pass.
        for (const std::string& s : shown) EXPECT_LE(Letters(s), c.letters * 10) << (s);
    }
}

TEST(ShortNames, TenLongNamesAtEveryWidthStayApart) {
    // "Bartoloměj Kříž" is in the list twice on purpose, next to pairs that differ only near their
    // ends.
    const std::vector<std::string> names =
        std::vector<std::string>({"Bartoloměj Kříž", "Bartoloměj Šťas", "Bartoloměj Kříž", "Bohumil Kratochvíl", "Bohumil Kratochvíla",
            "Žofie Řeháková", "Žofie Řehová", "Ludmila Žďárská", "Čeněk Žďárský", "Hráč 10"});
    // The longest name has 19 letters, so the range runs from cutting nearly everything to cutting
    // nothing.
    for (int letters = 4; letters <= 20; ++letters) {
        SCOPED_TRACE(letters);
        const std::vector<std::string> shown = DistinctShortNames(names, letters * 10, Letters);
        for (size_t i = 0; i < names.size(); ++i) {
            // The width must hold even at four and five letters, where names may read alike. The
            // index pairs each form with its name, so the result has to keep the order of the
            // input.
            EXPECT_LE(Letters(shown[i]), letters * 10);
            for (size_t j = i + 1; j < names.size(); ++j) {
                // Equal names may share a form, and below six letters there is too little room to
                // demand a difference.
                if (names[i] == names[j] || letters < 6) continue;
                EXPECT_NE(shown[i], shown[j]) << (names[i]) << " / " << (names[j]);
            }
        }
    }
}

TEST(SlotNames, OneLineTwoLinesOrAShortNameAlone) {
    const std::vector<std::string> names =
        std::vector<std::string>({"Eva", "Bartoloměj Kříž", "Bartoloměj Šťas", "Kratochvílová", "Maxmilián Kos", "Maxmilián Kos", "Jo Ann Li",
            "Bartoloměj Kos", "Bartolomějův Kos"});
    // Nine letters a line. Bartoloměj Kos and Bartolomějův Kos would both become "Bartolom…" over
    // "Kos" on two lines, so they are expected on one line with the end of the given name kept:
    // "Bar…j Kos" and "Bar…v Kos".
    const std::vector<tnamelines> lines = DistinctSlotNames(names, 90, Letters);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Eva", ""},
        {"Bartolom…", "Kříž"},
        {"Bartolom…", "Šťas"},
        {"Kratochv…", ""},
        // The same name twice may read alike; two names may not.
        {"Maxmilián", "Kos"},
        {"Maxmilián", "Kos"},
        {"Jo Ann Li", ""},
        {"Bar…j Kos", ""},
        {"Bar…v Kos", ""},
    };
    // Stops the test here on a mismatch, because the loop reads both lists by the same index.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE((names[i]));
        EXPECT_EQ((lines[i][0]), expected[i].first);
        // An empty second line means the name stands on one line.
        EXPECT_EQ((lines[i][1]), expected[i].second);
    }
}

TEST(WrapItems, WholeNamesToALine) {
    // A space at a break is dropped and not counted: "1. Adam, Bára," fills exactly 14 letters.
    // The closing text counts with the last item: "Cyril, Dana" would fit in 14, but with " (0)"
    // it takes 15, so Dana moves down.
    const struct {
        const char* what;
        std::vector<std::string> items;
        std::string separator, before, after, indent;
        int letters;
        std::vector<std::string> expected;
    } cases[] = {
        {"one line when it fits", {"Adam", "Bára"}, ", ", "1. ", " (0)", "", 40, {"1. Adam, Bára (0)"}},
        {"breaks after the separator, the closing text stays with the last name",
         {"Adam", "Bára", "Cyril", "Dana"}, ", ", "1. ", " (0)", "", 14,
         {"1. Adam, Bára,", "Cyril,", "Dana (0)"}},
        {"continuation lines indented", {"Adam", "Bára", "Cyril"}, ", ", "  ", "", "  ", 13,
         {"  Adam, Bára,", "  Cyril"}},
        {"team keys break after the plus", {"Jana", "Petr", "Zuzana"}, "+", "", "", "", 10,
         {"Jana+Petr+", "Zuzana"}},
        {"an opening too wide with its item stands alone", {"Kratochvílová"}, ", ", "1. místo: ", "", "", 14,
         {"1. místo:", "Kratochvílová"}},
        {"an item too wide for any line is cut", {"Adam", "Kratochvílová", "Bára"}, ", ", "", "", "", 8,
         {"Adam,", "Kratoch…", "Bára"}},
        {"no items: the fixed parts alone", {}, ", ", "1. ", " (0)", "", 40, {"1.  (0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((WrapItems(std::vector<std::string>(c.items), c.separator, c.letters * 10, Letters, std::string(c.before), std::string(c.after),
                                std::string(c.indent))),
                  c.expected);
    }
}

TEST(WrapItems, KeysSplitAtThePlus) {
    EXPECT_EQ(SplitKey("Jana+Petr+Zuzana"), (std::vector<std::string>{"Jana", "Petr", "Zuzana"}));
    EXPECT_EQ(SplitKey("Eva"), (std::vector<std::string>{"Eva"}));
    // Empty parts are kept: one plus always gives two parts, even with nothing around it.
    EXPECT_EQ(SplitKey("+"), (std::vector<std::string>{"", ""}));
}

}  // namespace
