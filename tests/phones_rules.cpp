// SPDX-License-Identifier: GPL-3.0-or-later
// The phones' rules without a network: the token, who gets which slot, coming
// back after a drop, the press queue, and what a page may send.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "content/roster.h"
#include "phones/messages.h"
#include "phones/queue.h"
#include "phones/seats.h"
#include "phones/token.h"
#include "platform/cp1250.h"

TEST(PhoneToken, FreshShapedAndComparedWhole) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string t = MakeToken();
        ASSERT_TRUE(TokenShaped(t)) << t;
        EXPECT_TRUE(seen.insert(t).second) << "a token came twice: " << t;
    }
    // 24 characters of 32 kinds are 120 bits.
    EXPECT_GE(TokenChars * 5, 96u);
    const std::string t = MakeToken();
    EXPECT_TRUE(TokenMatches(t, t));
    std::string last = t;
    last.back() = last.back() == 'A' ? 'B' : 'A';
    for (const std::string& wrong : {std::string(), t.substr(0, 23), t + "A", last, std::string(24, '0')})
        EXPECT_FALSE(TokenMatches(t, wrong)) << wrong;
    EXPECT_FALSE(TokenMatches("", ""));
    EXPECT_FALSE(TokenShaped("0123456789ABCDEFGHJKMNPI"));  // I is not in the alphabet
    EXPECT_FALSE(TokenShaped(std::string("0123456789ABCDEFGHJKMNP\0", 24)));
}

namespace {
tslotuse NoUse() { return {}; }
}

TEST(PhoneSeats, LowestFreeSlotSkippingPadsAndKeyboardPlayers) {
    tseats seats;
    tslotuse use = NoUse();
    use.padHeld[1] = true;        // pad 1 plays slot 1
    use.switchedOn[2] = true;     // somebody pressed Q
    EXPECT_EQ(TakeSeat(seats, use, "K1"), 3);
    EXPECT_EQ(TakeSeat(seats, use, "K2"), 4);
    // A wanted slot is taken when free, else the lowest free one.
    EXPECT_EQ(TakeSeat(seats, use, "K3", 9), 9);
    EXPECT_EQ(TakeSeat(seats, use, "K4", 3), 5);
    EXPECT_EQ(TakeSeat(seats, use, "K5", 1), 6);
    for (const char* k : {"K6", "K7", "K8"}) TakeSeat(seats, use, k);
    // Only the keyboard's slot 2 is left: taken last, not never.
    EXPECT_EQ(TakeSeat(seats, use, "K9"), 2);
    EXPECT_EQ(TakeSeat(seats, use, "K10"), 0);
    EXPECT_EQ(TakeSeat(seats, use, ""), 0);
}

TEST(PhoneSeats, ComingBackWithinTwoMinutesKeepsTheSlot) {
    tseats seats;
    const tslotuse use = NoUse();
    const uint32_t t0 = 0xFFFFF000u;  // the tick counter wraps during the grace
    ASSERT_EQ(TakeSeat(seats, use, "KEYA"), 1);
    ASSERT_EQ(TakeSeat(seats, use, "KEYB"), 2);
    DropSeat(seats, 1, t0);
    // Nobody else takes the dropped slot meanwhile.
    EXPECT_EQ(TakeSeat(seats, use, "KEYC"), 3);
    EXPECT_FALSE(ExpireSeats(seats, t0 + SeatGraceMs - 1)[1]);
    EXPECT_EQ(ReturnToSeat(seats, "KEYA"), 1);
    EXPECT_TRUE(seats[1].connected);
    // A wrong key gets nothing; a connected seat is never expired.
    EXPECT_EQ(ReturnToSeat(seats, "KEYX"), 0);
    EXPECT_FALSE(ExpireSeats(seats, t0 + 10 * SeatGraceMs)[1]);
    // Gone for the whole grace: the slot is free again and the key is void.
    DropSeat(seats, 2, t0);
    const tslotflags freed = ExpireSeats(seats, t0 + SeatGraceMs);
    EXPECT_TRUE(freed[2]);
    EXPECT_FALSE(freed[1]);
    EXPECT_EQ(ReturnToSeat(seats, "KEYB"), 0);
    EXPECT_EQ(TakeSeat(seats, use, "KEYD"), 2);
}

TEST(PhoneSeats, ReturningBeforeTheDropIsNoticedTakesTheSlotOver) {
    tseats seats;
    ASSERT_EQ(TakeSeat(seats, NoUse(), "KEYA"), 1);
    EXPECT_EQ(ReturnToSeat(seats, "KEYA"), 1);
}

TEST(PhoneSeats, MovingOnlyToAFreeSlot) {
    tseats seats;
    tslotuse use = NoUse();
    use.padHeld[5] = true;
    ASSERT_EQ(TakeSeat(seats, use, "A"), 1);
    ASSERT_EQ(TakeSeat(seats, use, "B"), 2);
    EXPECT_FALSE(MoveSeat(seats, use, 1, 2));
    EXPECT_FALSE(MoveSeat(seats, use, 1, 5));
    EXPECT_FALSE(MoveSeat(seats, use, 1, 11));
    EXPECT_FALSE(MoveSeat(seats, use, 3, 4));  // nobody sits in 3
    EXPECT_TRUE(MoveSeat(seats, use, 1, 7));
    EXPECT_FALSE(seats[1].held);
    EXPECT_EQ(ReturnToSeat(seats, "A"), 7);
}

TEST(PhoneQueue, EverythingArrivesOnceInArrivalOrder) {
    tphonequeue q;
    std::atomic<int> wakes = 0;  // called on the pushers' threads, outside the queue's lock
    q.SetWake([&] { ++wakes; });
    const int threads = 4, each = 2000;
    std::vector<std::thread> pushers;
    for (int t = 0; t < threads; ++t)
        pushers.emplace_back([&q, t] {
            for (int i = 0; i < each; ++i) q.Push({PhoneAsk::Name, t + 1, std::to_string(i)});
        });
    std::vector<tphoneask> got, all;
    while (int(all.size()) < threads * each) {
        if (q.TakeAll(got)) all.insert(all.end(), got.begin(), got.end());
        else std::this_thread::yield();
    }
    for (auto& p : pushers) p.join();
    EXPECT_FALSE(q.TakeAll(got));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(wakes.load(), threads * each);
    // Each phone's requests come in the order it sent them.
    std::vector<int> last(threads + 1, -1);
    for (const tphoneask& a : all) {
        EXPECT_EQ(std::stoi(a.name), last[size_t(a.slot)] + 1);
        last[size_t(a.slot)] = std::stoi(a.name);
    }
}

TEST(PhoneMessages, ReadingWhatAPageSends) {
    struct tcase {
        std::string text;
        bool ok;
        PhoneSays what;
        double touchMs;
        int slot;
    } cases[] = {
        {"k", true, PhoneSays::KeepAlive, 0, 0},
        {"d", true, PhoneSays::Side, 0, 0},
        {"h", true, PhoneSays::Hold, 0, 0},
        {"hh", false, PhoneSays::Hold, 0, 0},
        {"p", true, PhoneSays::Press, 0, 0},
        {"p1734280000123.456", true, PhoneSays::Press, 1734280000123.456, 0},
        {"p-5", true, PhoneSays::Press, 0, 0},          // no usable time, still a press
        {"p1e300", true, PhoneSays::Press, 0, 0},
        {"pnan", true, PhoneSays::Press, 0, 0},
        {"s1", true, PhoneSays::Pick, 0, 1},
        {"s10", true, PhoneSays::Pick, 0, 10},
        {"s0", false, PhoneSays::Pick, 0, 0},
        {"s11", false, PhoneSays::Pick, 0, 0},
        {"s3x", false, PhoneSays::Pick, 0, 0},
        {"s", false, PhoneSays::Pick, 0, 0},
        {"kk", false, PhoneSays::KeepAlive, 0, 0},
        {"", false, PhoneSays::KeepAlive, 0, 0},
        {"x", false, PhoneSays::KeepAlive, 0, 0},
        {"p" + std::string(MaxPhoneMessage, '1'), false, PhoneSays::Press, 0, 0},
    };
    for (const tcase& c : cases) {
        tphonemsg m;
        ASSERT_EQ(ReadPhoneMessage(c.text.data(), c.text.size(), m), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(m.what, c.what) << c.text;
        EXPECT_DOUBLE_EQ(m.touchMs, c.touchMs) << c.text;
        EXPECT_EQ(m.slot, c.slot) << c.text;
    }
}

TEST(PhoneMessages, NamesAsTheNameBoxWouldTakeThem) {
    struct tcase {
        const char* typed;  // UTF-8
        const char* stored; // UTF-8 of the Windows-1250 result
    } cases[] = {
        {"Pepa", "Pepa"},
        {"  Žluťoučký kůň  ", "Žluťoučký kůň"},
        {"Anna+Bára", "AnnaBára"},               // "+" joins team names
        {"Tab\there\n", "Tabhere"},
        {"Šmoula😀🍺", "Šmoula"},                // no Windows-1250 form
        {"中文", ""},
        {"   ", ""},
        {"Příliš dlouhé jméno hráče", "Příliš dlouhé j"},  // 15 characters, as the box stops
        {"Abc\x7f" "def", "Abcdef"},
        {"\xff\xfe broken", "broken"},
    };
    for (const tcase& c : cases) {
        const std::string name = PhoneName(c.typed);
        EXPECT_EQ(name, W(c.stored)) << c.typed;
        EXPECT_LE(name.size(), size_t(MaxNameLength));
        if (!name.empty()) {
            EXPECT_TRUE(PlainName(name)) << c.typed;
        }
    }
    tphonemsg m;
    const std::string msg = "n Jára ";
    ASSERT_TRUE(ReadPhoneMessage(msg.data(), msg.size(), m));
    EXPECT_EQ(m.what, PhoneSays::Name);
    EXPECT_EQ(m.name, W("Jára"));
}

TEST(PhoneMessages, QueryValues) {
    std::string v;
    EXPECT_TRUE(QueryValue("t=ABC&k=DEF", "t", 24, v));
    EXPECT_EQ(v, "ABC");
    EXPECT_TRUE(QueryValue("t=ABC&k=DEF", "k", 24, v));
    EXPECT_EQ(v, "DEF");
    EXPECT_FALSE(QueryValue("tt=ABC", "t", 24, v));
    EXPECT_FALSE(QueryValue("t=", "t", 24, v));
    EXPECT_FALSE(QueryValue(nullptr, "t", 24, v));
    EXPECT_FALSE(QueryValue(("t=" + std::string(25, 'A')).c_str(), "t", 24, v));
    EXPECT_TRUE(v.empty());
}
