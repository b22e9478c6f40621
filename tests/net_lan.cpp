// SPDX-License-Identifier: GPL-3.0-or-later
// Games on the local network found by themselves. The broadcast itself runs
// only inside a network namespace of the test's own (tests/netns.sh sets
// HLIDKA_NETNS): no other test sends one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/lan.h"
#include "net/transport.h"

TEST(NetLanAnswer, NamesTheHostAndItsFreeSlotsAndNeverOutgrowsTheQuery) {
    std::vector<uint8_t> q = LanQuery();
    std::vector<uint8_t> a = LanAnswer(q, "Pavlova hospoda", 7);
    ASSERT_FALSE(a.empty());
    EXPECT_LE(a.size(), q.size());
    auto h = ReadLanAnswer(a);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, "Pavlova hospoda");
    EXPECT_EQ(h->freeSlots, 7);
    // Only a real query gets an answer: a short one would be amplified.
    std::vector<uint8_t> shorter(q.begin(), q.end() - 1);
    EXPECT_TRUE(LanAnswer(shorter, "x", 1).empty());
    EXPECT_TRUE(LanAnswer(std::vector<uint8_t>(32, 0), "x", 1).empty());
    // What does not read as an answer is not listed.
    a[5] = 11;
    EXPECT_FALSE(ReadLanAnswer(a));
    EXPECT_FALSE(ReadLanAnswer(LanAnswer(q, "a+b", 1)));
}

TEST(NetLan, AHostOnTheLocalNetworkIsListed) {
    if (!std::getenv("HLIDKA_NETNS")) GTEST_SKIP() << "broadcasts only inside the test's own network namespace";
    std::string error;
    auto host = tnettransport::Listen("0.0.0.0", 0, error);
    ASSERT_TRUE(host) << error;
    host->AnswerLanQueries("Hospoda", 6);
    auto scan = tlanscan::Open(host->Port());
    ASSERT_TRUE(scan);
    EXPECT_GT(scan->Query(), 0);
    std::vector<tlanhost> found;
    for (int i = 0; i < 200 && found.empty(); ++i) {
        host->Poll(5);
        found = scan->Answers();
    }
    // Both ends of the cable are this machine's: the host may answer from
    // either address, each listed once.
    ASSERT_FALSE(found.empty());
    ASSERT_LE(found.size(), 2u);
    for (const tlanhost& h : found) {
        EXPECT_EQ(h.name, "Hospoda");
        EXPECT_EQ(h.freeSlots, 6);
        EXPECT_EQ(h.port, host->Port());
    }
    // The host still takes connections on the same port.
    auto guest = tnettransport::Dial(found[0].address, found[0].port, error);
    ASSERT_TRUE(guest) << error;
    bool connected = false;
    for (int i = 0; i < 200 && !connected; ++i) {
        host->Poll(5);
        for (tnetevent& e : guest->Poll(5)) connected |= e.kind == tnetevent::tkind::connected;
    }
    EXPECT_TRUE(connected);
}
