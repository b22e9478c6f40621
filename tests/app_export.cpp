// SPDX-License-Identifier: GPL-3.0-or-later
// A replay exported as a clip: the file a chat program gets holds H.264
// pictures of the asked size and AAC sound, one picture per step for as
// long as the match and its closing pause ran; a clip that cannot be
// written leaves no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "Draw/UPic.h"
#include "gfx/scene.h"
#include "app/export.h"
#include "content/roster.h"
#include "content/screens.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

// ffprobe's answer, "stream index:key" to value.
std::map<std::string, std::string> Probe(const std::string& file) {
    std::map<std::string, std::string> out;
    const std::string command = "ffprobe -v error -count_frames -show_entries "
                                "stream=index,codec_name,width,height,nb_read_frames,duration,sample_rate,channels "
                                "-of flat=s=_ '" + file + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string l(line);
        const size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        std::string value = l.substr(eq + 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '"')) value.pop_back();
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        out[l.substr(0, eq)] = value;
    }
    ::pclose(p);
    return out;
}

TEST(Export, AClipHoldsTheMatchAndItsPause) {
    SetDataDir(std::string(GAME_DIR) + "/");
    LoadSprites();
    // Three seconds of a four-player match in the pub, ended with Esc.
    UseFakeClock(1000);
    InitRoster();
    for (int s : {1, 2, 5, 9}) PlayerDefs[s].active = true;
    PlayerDefs[2].side = PlayerDefs[9].side = 2;
    GameMode = 6;
    RoomNo = 2;
    TourBothRooms = false;
    RandSeed = 31337;
    BeginMatch(TickCount());
    for (int t = 1; t <= 60; ++t) {
        if (t % 5 == 0) PressNow(t % 10 + 1);
        AdvanceFakeClock(50);
        TimerNow(TickCount());
        SettleClock(TickCount());
    }
    AbortNow(TickCount());
    DropEvents();
    const treplay recorded = LastReplay();
    ASSERT_TRUE(recorded.commands.back().abort);

    const fs::path dir = fs::temp_directory_path() / ("hlidka-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string clip = (dir / "match.mp4").string();
    texportoptions o;
    o.scale = 2;
    o.progress = false;
    std::string error;
    ASSERT_TRUE(ExportReplay(recorded, clip, o, error)) << error;

    auto p = Probe(clip);
    EXPECT_EQ(p["streams_stream_0_codec_name"], "h264");
    EXPECT_EQ(p["streams_stream_0_width"], "1600");
    EXPECT_EQ(p["streams_stream_0_height"], "1200");
    // 60 steps from 0 to 2950 ms, then the half second Esc waits: pictures
    // 60 a second, the last at 3433 ms.
    EXPECT_EQ(p["streams_stream_0_nb_read_frames"], "207");
    EXPECT_EQ(p["streams_stream_0_duration"], "3.450000");
    EXPECT_EQ(p["streams_stream_1_codec_name"], "aac");
    EXPECT_EQ(p["streams_stream_1_sample_rate"], "44100");
    EXPECT_EQ(p["streams_stream_1_channels"], "2");
    EXPECT_NEAR(std::stod(p["streams_stream_1_duration"].empty() ? "0" : p["streams_stream_1_duration"]), 3.45, 0.05);

    const std::string nowhere = (dir / "no-such-folder" / "match.mp4").string();
    EXPECT_FALSE(ExportReplay(recorded, nowhere, o, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(nowhere));
    fs::remove_all(dir);
}

}  // namespace
