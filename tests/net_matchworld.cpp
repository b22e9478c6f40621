// SPDX-License-Identifier: GPL-3.0-or-later
// The game's match under the network session: going back and running again
// never plays a sound twice, and the end of a match comes once on every PC,
// only when the timer event that ended it is settled.
#include <gtest/gtest.h>

#include "content/roster.h"
#include "net/matchworld.h"
#include "net/simplay.h"
#include "platform/random.h"
#include "world/session.h"
#include "world/state.h"

namespace {
int32_t settling = 0;           // the event being settled, while it is
std::vector<int32_t> endings;  // the event settling at each end (0: none)
int64_t sounds = 0;

class tspy : public tmatchworld {
public:
    using tmatchworld::tmatchworld;
    void Settled(int32_t tic) override {
        settling = tic;
        tmatchworld::Settled(tic);
        settling = 0;
    }
};
}  // namespace

TEST(NetMatchWorld, SoundsOncePerNumberAndTheEndOnlyWhenSettled) {
    InitRoster();
    for (int s = 1; s <= 4; ++s) {
        PlayerDefs[s].active = true;
        PlayerDefs[s].side = uint8_t(1 + s % 2);
    }
    GameMode = 7;
    RoomNo = 2;
    TourBothRooms = false;
    RandSeed = 99;
    BeginMatch(0);
    DropEvents();

    tsimconfig c;
    c.pcs = 2;
    c.slotPc = {-1, 0, 1, 0, 1, -1, -1, -1, -1, -1, -1};
    c.link = {60, 30, 50, 50};
    c.pressPerMille = 200;
    c.tics = 200;
    c.abortAt = 150;  // the host's Esc
    teventcalls calls;
    calls.sound = [](const std::string&, int) { ++sounds; };
    calls.ended = [] { endings.push_back(settling); };
    std::vector<tspy*> worlds;
    tsimresult r = PlaySimulated(c, [&](int32_t) {
        auto w = std::make_unique<tspy>(calls, true);
        worlds.push_back(w.get());
        return w;
    });
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(endings.size(), 2u) << "once on each PC";
    for (int32_t tic : endings) EXPECT_EQ(tic, 150) << "when Esc's event settled, never from a guess";
    for (size_t p = 0; p < worlds.size(); ++p) {
        EXPECT_TRUE(worlds[p]->Value().ended);
        EXPECT_GT(r.pcs[p].session->Stats().rollbacks, 0);
        EXPECT_GT(worlds[p]->SoundsCarried(), 0);
        EXPECT_LE(worlds[p]->SoundsCarried(), int64_t(worlds[p]->LastSoundSeq())) << "one number, one sound";
    }
    EXPECT_EQ(sounds, worlds[0]->SoundsCarried() + worlds[1]->SoundsCarried());
    EXPECT_EQ(r.pcs[0].session->SettledChecksum(c.tics), r.pcs[1].session->SettledChecksum(c.tics));
}
