// SPDX-License-Identifier: GPL-3.0-or-later
// What the phones ask of the roster, carried out on the main thread on the
// screen then shown; and T on the set-up opening and closing them.
#include <gtest/gtest.h>

#include "app/UZobr.h"
#include "app/phones.h"
#include "content/controls.h"
#include "content/roster.h"
#include "content/screens.h"
#include "phones/seated.h"
#include "phones/server.h"
#include "platform/cp1250.h"
#include "ui/padname.h"
#include "ui/setup.h"
#include "world/match.h"

namespace {
// Puts the test straight on a screen, with no flow run to get there. The phone flags are globals,
// so they are cleared for slots 1 to SlotCount; otherwise a seat taken in one case would still be
// held in the next. NameSlot 0 stands for no slot being named.
void Fresh(tscreen screen, int mode) {
    InitRoster();
    for (int s = 1; s <= SlotCount; ++s) PhoneSeats[s] = PhoneAway[s] = false;
    Screen = screen;
    GameMode = mode;
    NameSlot = 0;
}
}  // namespace

// Each row sets up slot 3, sends one ask and compares the whole slot afterwards. On the set-up and
// in the menus a join switches the slot on; during a match and on the results only the seat
// changes. So a join with a name in a match ends seated but inactive and still called Hráč 3, and
// a leave there frees the seat while the slot stays active.
TEST(PhoneAsks, WhatEachScreenTakes) {
    const std::string pepa = W("Pepa");
    struct tcase {
        const char* what;
        tscreen screen;
        int mode;
        bool before;      // slot 3 switched on and held by a phone beforehand
        PhoneAsk ask;
        std::string sent;  // the name the phone sends
        bool returning;    // the phone held the slot before
        bool active, seated;
        std::string name;
        // Slot 3 starts on side 1. A Side ask moves it to 2 in mode 7 on the set-up, but leaves it
        // at 1 in mode 11 or during a match.
        int side;
        std::string nameBefore = {};  // the slot's name beforehand, if not its default
    } cases[] = {
        {"join on the set-up", ScrPlayerSetup, 7, false, PhoneAsk::Join, {}, false, true, true, W("Hráč 3"), 1},
        {"a new phone in a slot another player named", ScrPlayerSetup, 7, false, PhoneAsk::Join, {}, false,
         true, true, W("Hráč 3"), 1, W("Jára")},
        {"a phone back in its own slot", ScrPlayerSetup, 7, true, PhoneAsk::Join, {}, true, true, true,
         W("Jára"), 1, W("Jára")},
        {"a phone asks back into its slot switched off", ScrPlayerSetup, 7, false, PhoneAsk::Join, {}, true,
         true, true, W("Jára"), 1, W("Jára")},
        {"a seat kept from phones closed before runs out", ScrPlayerSetup, 7, false, PhoneAsk::Leave, {}, false,
         false, false, W("Hráč 3"), 1},
        {"a phone away", ScrPlayerSetup, 7, true, PhoneAsk::Away, {}, false, true, true, W("Hráč 3"), 1},
        {"join with a name", ScrPlayerSetup, 7, false, PhoneAsk::Join, pepa, false, true, true, pepa, 1},
        {"join in the menus", ScrMainMenu, 7, false, PhoneAsk::Join, {}, false, true, true, W("Hráč 3"), 1},
        {"join during a match", ScrMatch, 7, false, PhoneAsk::Join, pepa, false, false, true, W("Hráč 3"), 1},
        {"leave on the set-up", ScrPlayerSetup, 7, true, PhoneAsk::Leave, {}, false, false, false, W("Hráč 3"), 1},
        {"leave during a match", ScrMatch, 7, true, PhoneAsk::Leave, {}, false, true, false, W("Hráč 3"), 1},
        {"join on the results", ScrResults, 7, false, PhoneAsk::Join, pepa, false, false, true, W("Hráč 3"), 1},
        {"leave on the results", ScrResults, 7, true, PhoneAsk::Leave, {}, false, true, false, W("Hráč 3"), 1},
        {"a name on the results", ScrResults, 7, true, PhoneAsk::Name, pepa, false, true, true, W("Hráč 3"), 1},
        {"a name on the set-up", ScrPlayerSetup, 7, true, PhoneAsk::Name, pepa, false, true, true, pepa, 1},
        {"a name during a match", ScrMatch, 7, true, PhoneAsk::Name, pepa, false, true, true, W("Hráč 3"), 1},
        {"a side in a versus mode", ScrPlayerSetup, 7, true, PhoneAsk::Side, {}, false, true, true, W("Hráč 3"), 2},
        {"a side in co-operation", ScrPlayerSetup, 11, true, PhoneAsk::Side, {}, false, true, true, W("Hráč 3"), 1},
        {"a side during a match", ScrMatch, 7, true, PhoneAsk::Side, {}, false, true, true, W("Hráč 3"), 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.screen, c.mode);
        // One flag sets both, so no row starts with a phone seated in a slot that is switched off.
        PlayerDefs[3].active = PhoneSeats[3] = c.before;
        if (!c.nameBefore.empty()) PlayerDefs[3].name = c.nameBefore;
        // The last value decides what an empty name means. With Jára in the slot beforehand, a
        // returning phone keeps Jára, while a new one gets the default Hráč 3.
        HandlePhoneAsk({c.ask, 3, c.sent, c.returning});
        EXPECT_EQ(PlayerDefs[3].active, c.active);
        EXPECT_EQ(PhoneSeated(3), c.seated);
        EXPECT_EQ(PlayerDefs[3].name, c.name);
        EXPECT_EQ(PlayerDefs[3].side, c.side);
        // A phone away holds its slot, but nothing names it beside the key.
        EXPECT_EQ(PadKeyName(3).empty(), !c.seated || c.ask == PhoneAsk::Away);
        // An ask may touch its own slot only, so the others must still be off and unseated.
        for (int s = 1; s <= SlotCount; ++s) {
            if (s == 3) continue;
            EXPECT_FALSE(PlayerDefs[s].active || PhoneSeated(s)) << "slot " << s;
        }
    }
}

// While the name box is open on slot 3, a phone's name for that slot is dropped, yet one for slot
// 4 is taken on the same screen.
TEST(PhoneAsks, TheNameBoxOpenOnTheSlotHasTheLastWord) {
    Fresh(ScrNameEntry, 7);
    NameSlot = 3;
    HandlePhoneAsk({PhoneAsk::Name, 3, W("Pepa")});
    EXPECT_EQ(PlayerDefs[3].name, W("Hráč 3"));
    HandlePhoneAsk({PhoneAsk::Name, 4, W("Jára")});
    EXPECT_EQ(PlayerDefs[4].name, W("Jára"));
    // Slot numbers outside 1 to SlotCount have nothing to compare afterwards; the calls just have
    // to return.
    for (int slot : {0, -1, SlotCount + 1}) HandlePhoneAsk({PhoneAsk::Join, slot, W("X")});
}

TEST(PhoneAsks, TOnTheSetUpOpensAndClosesThePhones) {
    Fresh(ScrMainMenu, 7);
    InstallFlow();
    FormInput(KeyInput('T'));
    EXPECT_FALSE(PhonesOpen()) << "T opens the phones only on the set-up";
    Screen = ScrPlayerSetup;
    SetupSlot = 0;
    FormInput(KeyInput('T'));
    ASSERT_TRUE(PhonesOpen());
    // Searching backwards from position 0 can match only at the very start, so 0 means the address
    // begins with the scheme.
    EXPECT_EQ(PhonesAddress().rfind("http://", 0), 0u);
    const std::string first = PhonesAddress();
    FormInput(KeyInput('T'));
    EXPECT_FALSE(PhonesOpen());
    EXPECT_EQ(Screen, ScrPlayerSetup);
    EXPECT_EQ(SetupSlot, 0);
    // Opened again: a new secret in the address.
    FormInput(KeyInput('T'));
    ASSERT_TRUE(PhonesOpen());
    EXPECT_NE(PhonesAddress(), first);
    // Closed, the slots of its phones switch off; the keyboard's stay on.
    HandlePhoneAsk({PhoneAsk::Join, 2, W("Pepa")});
    // Slot 5 is switched on without a seat, as a keyboard player's would be, to contrast with slot
    // 2.
    PlayerDefs[5].active = true;
    // Without this, the check that closing switches slot 2 off would also pass if the join had
    // never worked.
    ASSERT_TRUE(PlayerDefs[2].active);
    FormInput(KeyInput('T'));
    EXPECT_FALSE(PhonesOpen());
    EXPECT_FALSE(PlayerDefs[2].active);
    EXPECT_FALSE(PhoneSeated(2));
    EXPECT_EQ(PlayerDefs[2].name, W("Pepa")) << "kept for the phone coming back";
    EXPECT_TRUE(PlayerDefs[5].active);
    FormInput(KeyInput('T'));
    // Closes the phones directly instead of by the key, which also leaves none open for the tests
    // that follow.
    StopPhones();
    EXPECT_FALSE(PhonesOpen());
}
