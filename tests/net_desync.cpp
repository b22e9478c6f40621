// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own matches over a bad simulated link: every mode in every
// room, several PCs, delay, jitter, loss and reordering. No PC may ever
// leave the common match, and the log of commands alone makes it again.
// (bench/net_desync plays a thousand of them.)
#include <gtest/gtest.h>

#include "content/modes.h"
#include "net/matchplay.h"

TEST(NetDesync, EveryModeInEveryRoomStaysOneMatch) {
    int32_t played = 0, long_ = 0;
    int64_t reordered = 0;
    for (int32_t mode = 1; mode <= ModeCount; ++mode)
        for (int32_t room = 1; room <= 3; ++room) {
            if (ModeRule(mode).beerTap && room != 2) continue;
            tnetmatch m;
            m.mode = mode;
            m.room = room;
            m.seed = uint32_t(1000 + mode * 3 + room);
            m.pcs = 2 + (mode + room) % 3;
            m.tics = 240;
            tnetmatchresult r = PlayNetworkMatch(m);
            SCOPED_TRACE(testing::Message() << "mode " << mode << " room " << room);
            EXPECT_TRUE(r.finished);
            EXPECT_EQ(r.desyncs, 0);
            EXPECT_TRUE(r.same);
            EXPECT_TRUE(r.replayed);
            EXPECT_GT(r.rollbacks, 0) << "the link must make the PCs go back";
            EXPECT_GT(r.atOnce, 0) << "own presses act at once";
            reordered += r.reordered;
            if (r.steps >= 100) ++long_;
            ++played;
        }
    EXPECT_EQ(played, 37);
    EXPECT_GT(reordered, 0) << "own presses that acted at once must sometimes be put in place";
    EXPECT_GE(long_, 30) << "most matches must run, not end at once";
}
