// SPDX-License-Identifier: GPL-3.0-or-later
// The join screen: what an address may be, typing into its two fields, Enter
// handing both to the game's joining (or saying what is wrong), Esc giving up
// and leaving, and the games of the local network coming, being picked and
// going. The listing's broadcast itself runs only inside a network namespace
// of the test's own (tests/netns.sh sets HLIDKA_NETNS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/controls.h"
#include "content/screens.h"
#include "net/protocol.h"
#include "net/transport.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "sound/sound.h"
#include "ui/netjoin.h"

namespace {

TEST(NetJoinAddress, TakesAHostAndAnOptionalPort) {
    const struct {
        const char* typed;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"192.168.1.20", true, "192.168.1.20", NetDefaultPort},
        {"192.168.1.20:27961", true, "192.168.1.20", 27961},
        {"  10.0.0.7:1  ", true, "10.0.0.7", 1},
        {"10.0.0.7:65535", true, "10.0.0.7", 65535},
        {"pub.example.org", true, "pub.example.org", NetDefaultPort},
        {"Pavel-PC:3000", true, "Pavel-PC", 3000},
        {"localhost", true, "localhost", NetDefaultPort},
        {"", false, "", 0},
        {"   ", false, "", 0},
        {"10.0.0.7:", false, "", 0},
        {":27960", false, "", 0},
        {"10.0.0.7:0", false, "", 0},
        {"10.0.0.7:65536", false, "", 0},
        {"10.0.0.7:027960", false, "", 0},
        {"10.0.0.7:27x", false, "", 0},
        {"10.0.0.7:1:2", false, "", 0},
        // A row of numbers that is no IPv4 address is a slip, not a name to look up.
        {"192.168.1", false, "", 0},
        {"192.168.1.256", false, "", 0},
        {"1.2.3.4.5", false, "", 0},
        {"pub..example.org", false, "", 0},
        {".example.org", false, "", 0},
        {"-pub.example.org", false, "", 0},
        {"pub example.org", false, "", 0},
        {"pub_example.org", false, "", 0},
        {"fe80::1", false, "", 0},
    };
    for (const auto& c : cases) {
        const auto a = ParseJoinAddress(c.typed);
        ASSERT_EQ(a.has_value(), c.ok) << "\"" << c.typed << "\"";
        if (a) {
            EXPECT_EQ(*a, (tjoinaddress{c.host, c.port})) << "\"" << c.typed << "\"";
        }
    }
    EXPECT_TRUE(ParseJoinAddress(std::string(63, 'a') + ".org"));
    EXPECT_FALSE(ParseJoinAddress(std::string(64, 'a') + ".org")) << "a label of the domain system has 63 letters at most";
}

struct tjoincall {
    std::string address;
    uint16_t port;
    std::string code;
    bool operator==(const tjoincall&) const = default;
};
std::vector<tjoincall> joins;
int cancels = 0;
std::string progress;

tlanhost Host(const std::string& address, uint16_t port, const std::string& name, uint8_t free) {
    tlanhost h;
    h.address = address, h.port = port, h.name = name, h.freeSlots = free;
    return h;
}

struct NetJoinScreen : ::testing::Test {
    std::vector<std::string> sounds;
    void SetUp() override {
        UseFakeClock(5000);
        joins.clear();
        cancels = 0;
        progress.clear();
        JoinNetworkGame = [](const std::string& a, uint16_t p, const std::string& c) { joins.push_back({a, p, c}); };
        NetJoinProgress = [] { return progress; };
        CancelNetworkJoin = [] { ++cancels; };
        OpenLanScan = nullptr;
        NetJoin = tnetjoinscreen{};
        SetPlaySoundHook([this](const std::string& name, int) { sounds.push_back(name); });
        Screen = ScrMainMenu;
        BeginNetJoin();
    }
    void TearDown() override {
        EndNetJoin();
        SetPlaySoundHook(nullptr);
        JoinNetworkGame = nullptr;
        NetJoinProgress = nullptr;
        CancelNetworkJoin = nullptr;
    }
    void Type(const std::string& s) {
        for (char c : s) NetJoinChar(uint8_t(c));
    }
    void Press(uint16_t vk) { NetJoinKey(KeyInput(vk)); }
};

TEST_F(NetJoinScreen, OpensOnTheAddressWithNothingUnderWay) {
    EXPECT_EQ(Screen, ScrNetJoin);
    EXPECT_EQ(NetJoin.row, NetJoinAddressRow);
    EXPECT_FALSE(NetJoin.joining);
    EXPECT_TRUE(NetJoin.listed.empty());
}

TEST_F(NetJoinScreen, EachFieldTakesOnlyWhatItCanHold) {
    Type("pub.Example-7:2796 0_/@\xE1");
    EXPECT_EQ(NetJoin.address, "pub.Example-7:27960");
    Press(VK_BACK);
    Press(VK_BACK);
    EXPECT_EQ(NetJoin.address, "pub.Example-7:279");
    Type(std::string(100, 'a'));
    EXPECT_EQ(NetJoin.address.size(), 63u);
    Press(VK_DOWN);
    Type("acd47 kmnpq-.:\xE1");
    EXPECT_EQ(NetJoin.code, "acd47 kmnpq-");
    Type(std::string(40, 'x'));
    EXPECT_EQ(NetJoin.code.size(), size_t(MaxCodeBytes));
    // On a listed game (none here) or past the rows, typing changes nothing.
    Press(VK_DOWN);
    EXPECT_EQ(NetJoin.row, NetJoinCodeRow) << "no row below the code while nothing is listed";
}

TEST_F(NetJoinScreen, EnterGoesFromTheAddressToTheCodeAndThenJoins) {
    Type("10.0.0.7");
    Press(VK_RETURN);
    EXPECT_EQ(NetJoin.row, NetJoinCodeRow);
    EXPECT_TRUE(NetJoin.problem.empty());
    EXPECT_TRUE(joins.empty());
    // Case, spaces and dashes as a person types them: the game's joining gets the code as typed.
    Type("acd47-kmnpq");
    Press(VK_RETURN);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0], (tjoincall{"10.0.0.7", NetDefaultPort, "acd47-kmnpq"}));
    EXPECT_TRUE(NetJoin.joining);
    EXPECT_EQ(Screen, ScrNetJoin) << "the screen stays until the joining moves on";
}

TEST_F(NetJoinScreen, WhatCannotBeJoinedIsSaidAndTheRowWithTheFaultChosen) {
    const struct {
        const char* what;
        const char* address;
        const char* code;
        int32_t rowEnter;
        int32_t rowAfter;
    } cases[] = {
        {"no address", "", "ACD47KMNPQ", NetJoinCodeRow, NetJoinAddressRow},
        {"not an address", "192.168.1", "ACD47KMNPQ", NetJoinCodeRow, NetJoinAddressRow},
        {"a port out of range", "10.0.0.7:70000", "ACD47KMNPQ", NetJoinAddressRow, NetJoinAddressRow},
        {"a code too short", "10.0.0.7", "ACD47KMNP", NetJoinCodeRow, NetJoinCodeRow},
        {"a letter the codes never have", "10.0.0.7", "ACD47KMNPO", NetJoinCodeRow, NetJoinCodeRow},
        {"a code too long", "10.0.0.7", "ACD47KMNPQR", NetJoinAddressRow, NetJoinCodeRow},
    };
    for (const auto& c : cases) {
        SetUp();
        NetJoin.address = c.address;
        NetJoin.code = c.code;
        NetJoin.row = c.rowEnter;
        Press(VK_RETURN);
        EXPECT_TRUE(joins.empty()) << c.what;
        EXPECT_FALSE(NetJoin.problem.empty()) << c.what;
        EXPECT_EQ(NetJoin.row, c.rowAfter) << c.what;
        EXPECT_FALSE(NetJoin.joining) << c.what;
        // Typing again takes the complaint away.
        NetJoinChar('7');
        EXPECT_TRUE(NetJoin.problem.empty()) << c.what;
    }
}

TEST_F(NetJoinScreen, WithoutTheGamesJoiningItSaysSoAndStaysOpen) {
    JoinNetworkGame = nullptr;
    NetJoin.address = "10.0.0.7";
    NetJoin.code = "ACD47KMNPQ";
    NetJoin.row = NetJoinCodeRow;
    Press(VK_RETURN);
    EXPECT_FALSE(NetJoin.problem.empty());
    EXPECT_FALSE(NetJoin.joining);
    Press(VK_ESCAPE);
    EXPECT_EQ(MenuResult, -1);
}

TEST_F(NetJoinScreen, EscGivesUpTheJoiningFirstAndThenLeaves) {
    NetJoin.address = "10.0.0.7:3000";
    NetJoin.code = "ACD47KMNPQ";
    NetJoin.row = NetJoinCodeRow;
    Press(VK_RETURN);
    ASSERT_TRUE(NetJoin.joining);
    Press(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(MenuResult, 0);
    EXPECT_FALSE(NetJoin.joining);
    Press(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(MenuResult, -1);
    // What was typed is there the next time (the same game is joined again for the next match).
    BeginNetJoin();
    EXPECT_EQ(NetJoin.address, "10.0.0.7:3000");
    EXPECT_EQ(NetJoin.row, NetJoinCodeRow);
}

TEST_F(NetJoinScreen, ChangingWhatIsAskedGivesUpTheJoiningUnderWay) {
    NetJoin.address = "10.0.0.7";
    NetJoin.code = "ACD47KMNPQ";
    NetJoin.row = NetJoinCodeRow;
    Press(VK_RETURN);
    // The host said no; the player mends the code and tries again.
    progress = "refused";
    Press(VK_BACK);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(NetJoin.joining);
    Type("R");
    Press(VK_RETURN);
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[1].code, "ACD47KMNPR");
    // Enter again while one is under way starts afresh.
    Press(VK_RETURN);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(joins.size(), 3u);
    EXPECT_TRUE(NetJoin.joining);
    // Once the game's joining says nothing any more, it is over: Esc leaves.
    progress = "connecting";
    NetJoinPoll();
    EXPECT_TRUE(NetJoin.joining);
    progress.clear();
    NetJoinPoll();
    EXPECT_FALSE(NetJoin.joining);
    Press(VK_ESCAPE);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(MenuResult, -1);
}

TEST_F(NetJoinScreen, ListedGamesArePickedWithTheArrowsAndFillInTheAddress) {
    NetJoinHeard({Host("192.168.1.5", NetDefaultPort, "Hospoda", 6), Host("192.168.1.9", 3000, "Chata", 1)}, TickCount());
    ASSERT_EQ(NetJoin.listed.size(), 2u);
    // The same host answering again is listed once, with what it says now.
    NetJoinHeard({Host("192.168.1.5", NetDefaultPort, "Hospoda", 4)}, TickCount());
    ASSERT_EQ(NetJoin.listed.size(), 2u);
    EXPECT_EQ(NetJoin.listed[0].freeSlots, 4);
    NetJoin.code = "ACD47KMNPQ";
    sounds.clear();
    for (int i = 0; i < 5; ++i) Press(VK_DOWN);
    EXPECT_EQ(NetJoin.row, NetJoinFirstListed + 1) << "the last listed game is the last row";
    EXPECT_EQ(sounds, std::vector<std::string>(5, "MenuDown"));
    Press(VK_RETURN);
    EXPECT_EQ(NetJoin.address, "192.168.1.9:3000");
    EXPECT_EQ(NetJoin.row, NetJoinCodeRow) << "the code must still be typed";
    EXPECT_TRUE(joins.empty()) << "picking a game does not join it yet";
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(NetJoin.address, "192.168.1.5") << "the game's own port is not written out";
    Press(VK_RETURN);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0], (tjoincall{"192.168.1.5", NetDefaultPort, "ACD47KMNPQ"}));
}

TEST_F(NetJoinScreen, GamesThatStopAnsweringLeaveTheListAndTheChoiceStaysOnItsGame) {
    const uint32_t t0 = TickCount();
    NetJoinHeard({Host("10.0.0.1", NetDefaultPort, "A", 1), Host("10.0.0.2", NetDefaultPort, "B", 2),
                  Host("10.0.0.3", NetDefaultPort, "C", 3)},
                 t0);
    NetJoin.row = NetJoinFirstListed + 2;  // on C
    // A keeps answering, B and C fall silent; C answers once more a second later.
    NetJoinHeard({Host("10.0.0.1", NetDefaultPort, "A", 1)}, t0 + 1000);
    NetJoinHeard({Host("10.0.0.3", NetDefaultPort, "C", 3)}, t0 + 1000);
    NetJoinHeard({Host("10.0.0.1", NetDefaultPort, "A", 1)}, t0 + NetJoinForgetMs);
    ASSERT_EQ(NetJoin.listed.size(), 3u) << "nobody is forgotten before the time is up";
    NetJoinHeard({}, t0 + NetJoinForgetMs + 1);
    ASSERT_EQ(NetJoin.listed.size(), 2u);
    EXPECT_EQ(NetJoin.listed[1].name, "C");
    EXPECT_EQ(NetJoin.row, NetJoinFirstListed + 1) << "still on C";
    // C goes while chosen: the choice moves up to A; then A goes too, onto the code.
    NetJoinHeard({Host("10.0.0.1", NetDefaultPort, "A", 1)}, t0 + 1000 + NetJoinForgetMs + 1);
    ASSERT_EQ(NetJoin.listed.size(), 1u);
    EXPECT_EQ(NetJoin.row, NetJoinFirstListed);
    NetJoinHeard({}, t0 + 2 * NetJoinForgetMs + 2000);
    EXPECT_TRUE(NetJoin.listed.empty());
    EXPECT_EQ(NetJoin.row, NetJoinCodeRow);
    // A press on the rows that are left still works.
    Press(VK_RETURN);
    EXPECT_EQ(NetJoin.row, NetJoinAddressRow) << "no address: Enter says so and goes there";
}

TEST_F(NetJoinScreen, OpeningAgainListsAfresh) {
    NetJoinHeard({Host("10.0.0.1", NetDefaultPort, "A", 1)}, TickCount());
    NetJoin.row = NetJoinFirstListed;
    BeginNetJoin();
    EXPECT_TRUE(NetJoin.listed.empty());
    EXPECT_LT(NetJoin.row, NetJoinFirstListed);
}

// Inside the test's own network namespace: a host there answers the
// screen's queries and is listed, with its name and free places; its
// address then joins.
TEST(NetJoinLan, AHostOnTheLocalNetworkAppearsOnTheScreen) {
    if (!std::getenv("HLIDKA_NETNS")) GTEST_SKIP() << "broadcasts only inside the test's own network namespace";
    UseRealClock();
    std::string error;
    auto host = tnettransport::Listen("0.0.0.0", NetDefaultPort, error);
    ASSERT_TRUE(host) << error;
    host->AnswerLanQueries("Hospoda", 6);
    std::vector<tjoincall> asked;
    static std::vector<tjoincall>* sink = &asked;
    JoinNetworkGame = [](const std::string& a, uint16_t p, const std::string& c) { sink->push_back({a, p, c}); };
    OpenLanScan = &tlanscan::Open;
    NetJoin = tnetjoinscreen{};
    BeginNetJoin();
    for (int i = 0; i < 300 && NetJoin.listed.empty(); ++i) {
        host->Poll(5);
        NetJoinPoll();
    }
    ASSERT_FALSE(NetJoin.listed.empty()) << "no answer within 1.5 s";
    // Both ends of the cable are this machine's: the host may answer from either.
    ASSERT_LE(NetJoin.listed.size(), 2u);
    const tlanhost h = NetJoin.listed[0];
    EXPECT_EQ(h.name, "Hospoda");
    EXPECT_EQ(h.freeSlots, 6);
    EXPECT_EQ(h.port, NetDefaultPort);
    EXPECT_TRUE(h.address == "10.77.0.1" || h.address == "10.77.0.2") << h.address;
    // Queries keep going out about once a second while the screen is open:
    // the host's answers keep coming.
    const uint32_t until = TickCount() + 2500;
    while (TickDiff(until, TickCount()) > 0) {
        host->Poll(20);
        NetJoinPoll();
    }
    ASSERT_FALSE(NetJoin.listed.empty()) << "the host was forgotten while it answered";
    EXPECT_LE(TickDiff(TickCount(), NetJoin.heard[0]), int32_t(NetJoinQueryMs + 300)) << "no answer in the last second";
    NetJoin.row = NetJoinFirstListed;
    NetJoinKey(KeyInput(VK_RETURN));
    NetJoin.code = "ACD47KMNPQ";
    NetJoinKey(KeyInput(VK_RETURN));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].address, h.address);
    EXPECT_EQ(asked[0].port, NetDefaultPort);
    EndNetJoin();
    JoinNetworkGame = nullptr;
    OpenLanScan = nullptr;
}

}  // namespace
