// SPDX-License-Identifier: GPL-3.0-or-later
// The line-up of a network game: every PC's players press their own keys,
// and each gets a slot of his own however many PCs have the same key.
#include <gtest/gtest.h>

#include "net/lobby.h"

namespace {
std::vector<uint8_t> Hello(const char* code = "ACD47KMNPQ") { return WriteHello({"1.4.0", 7, code, "pc"}); }

// Hands everything due to the guests of the links, as a transport would.
void Deliver(tlobbyhost& host, std::map<int32_t, tlobbyguest*> guests, uint32_t now) {
    for (tlobbysend& s : host.Due(now))
        if (guests.count(s.link)) guests[s.link]->Received(s.bytes);
}
}  // namespace

TEST(NetLobby, TheSameKeyOnTwoPcsGetsTwoSlots) {
    tlobbyhost host(tgate("ACD47KMNPQ", "1.4.0", 7));
    tlobbyguest a, b;
    host.Received(11, 1, Hello(), 1000);
    host.Received(12, 2, Hello(), 1200);
    Deliver(host, {{11, &a}, {12, &b}}, 1200);
    EXPECT_EQ(a.peer, 1);
    EXPECT_EQ(b.peer, 2);
    // The host's F1 player first, then F1 on both guests, then Q on one.
    EXPECT_EQ(host.ClaimOwn({1, true, 1, "Pepa"}), 1);
    host.Received(11, 1, WriteClaim({1, true, 2, "Jana"}), 1300);
    host.Received(12, 2, WriteClaim({1, true, 1, "Karel"}), 1300);
    host.Received(12, 2, WriteClaim({2, true, 1, "Eva"}), 1300);
    Deliver(host, {{11, &a}, {12, &b}}, 1300);
    EXPECT_EQ(a.slotOfKey[1], 2) << "slot 1 taken: the lowest free one";
    EXPECT_EQ(b.slotOfKey[1], 3);
    EXPECT_EQ(b.slotOfKey[2], 4) << "Q's own slot went to the first guest";
    // Every PC shows the same line-up: who, which side, from which PC.
    for (const tlineup* l : {&host.Lineup(), static_cast<const tlineup*>(&a.lineup), static_cast<const tlineup*>(&b.lineup)}) {
        EXPECT_EQ(l->slots[0].name, "Pepa");
        EXPECT_EQ(l->slots[0].peer, 0);
        EXPECT_EQ(l->slots[1].name, "Jana");
        EXPECT_EQ(l->slots[1].side, 2);
        EXPECT_EQ(l->slots[1].peer, 1);
        EXPECT_EQ(l->slots[2].peer, 2);
        EXPECT_EQ(l->slots[3].name, "Eva");
    }
    EXPECT_EQ(host.Members(), 0b111u);
    EXPECT_EQ(host.FreeSlots(), 6);
    // Pressing again keeps the slot; a PC that leaves frees its slots.
    host.Received(11, 1, WriteClaim({1, true, 1, "Jana"}), 1400);
    Deliver(host, {{11, &a}, {12, &b}}, 1400);
    EXPECT_EQ(a.slotOfKey[1], 2);
    EXPECT_EQ(a.lineup.slots[1].side, 1);
    host.Closed(12);
    Deliver(host, {{11, &a}}, 1500);
    EXPECT_FALSE(a.lineup.slots[2].active);
    EXPECT_FALSE(a.lineup.slots[3].active);
    EXPECT_TRUE(a.lineup.slots[1].active);
    EXPECT_EQ(host.Members(), 0b11u);
}

TEST(NetLobby, AWrongCodeIsAnsweredLateAndTheConnectionClosed) {
    tlobbyhost host(tgate("ACD47KMNPQ", "1.4.0", 7));
    tlobbyguest g;
    host.Received(5, 9, Hello("ACD47KMNPR"), 1000);
    EXPECT_TRUE(host.Due(1000).empty());
    std::vector<tlobbysend> due = host.Due(3000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_TRUE(due[0].close);
    g.Received(due[0].bytes);
    ASSERT_TRUE(g.refused);
    EXPECT_EQ(g.refused->reason, trefusal::wrongCode);
    EXPECT_EQ(g.peer, 0);
    // Nothing but a greeting is read from it meanwhile.
    host.Received(5, 9, WriteClaim({1, true, 1, "x"}), 3100);
    for (const tlobbysend& later : host.Due(9000)) EXPECT_FALSE(ReadSeat(later.bytes));
    EXPECT_EQ(host.FreeSlots(), 10);
}

TEST(NetLobby, GreetingsThatComeTogetherAreCheckedOneAfterAnother) {
    tlobbyhost host(tgate("ACD47KMNPQ", "1.4.0", 7));
    tlobbyguest a, b, c;
    host.Received(1, 1, Hello(), 1000);
    host.Received(2, 2, Hello(), 1000);
    host.Received(3, 3, Hello(), 1001);
    for (uint32_t t = 1000; t <= 1400; t += 10) Deliver(host, {{1, &a}, {2, &b}, {3, &c}}, t);
    EXPECT_EQ(a.peer, 1);
    EXPECT_EQ(b.peer, 2);
    EXPECT_EQ(c.peer, 3);
}
