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
#include "tests/recorded_match.h"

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

// Three seconds of a four-player match in the pub, ended with Esc.
treplay ThreeSecondsEndedWithEsc() { return RecordShortMatch({1, 2, 5, 9}, {2, 9}, 2, 31337, 60, 5, 10); }

TEST(Export, AClipHoldsTheMatchAndItsPause) {
    const treplay recorded = ThreeSecondsEndedWithEsc();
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

TEST(Export, APartOfTheMatchAndItsLastMoments) {
    const treplay recorded = ThreeSecondsEndedWithEsc();
    const fs::path dir = fs::temp_directory_path() / ("hlidka-export-part-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        double from, to, last;
        const char* frames;
        double seconds;
    } cases[] = {
        {1000, 2000, 0, "60", 1.0},
        // Past the end of the match: to its pause's end.
        {2500, 9000, 0, "57", 0.95},
        // The last second before Esc (at 2950 ms) and the half second after.
        {0, -1, 1000, "90", 1.5},
        // More than the match holds: all of it.
        {0, -1, 60000, "207", 3.45},
    };
    for (const auto& c : cases) {
        const std::string clip = (dir / "part.mp4").string();
        fs::remove(clip);
        texportoptions o;
        o.progress = false;
        o.quality = texportoptions::tquality::share;
        o.fromMs = c.from;
        o.toMs = c.to;
        o.lastMs = c.last;
        std::string error;
        ASSERT_TRUE(ExportReplay(recorded, clip, o, error)) << error;
        auto p = Probe(clip);
        EXPECT_EQ(p["streams_stream_0_nb_read_frames"], c.frames) << c.from << " " << c.last;
        EXPECT_NEAR(std::stod(p["streams_stream_0_duration"]), c.seconds, 0.02) << c.from << " " << c.last;
        EXPECT_NEAR(std::stod(p["streams_stream_1_duration"]), c.seconds, 0.05) << c.from << " " << c.last;
    }
    texportoptions late;
    late.progress = false;
    late.fromMs = 5000;
    std::string error;
    EXPECT_FALSE(ExportReplay(recorded, (dir / "late.mp4").string(), late, error));
    EXPECT_NE(error.find("only"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "late.mp4"));
    fs::remove_all(dir);
}

TEST(Export, ASizeTargetHoldsTheClipUnderIt) {
    const treplay recorded = ThreeSecondsEndedWithEsc();
    const fs::path dir = fs::temp_directory_path() / ("hlidka-export-size-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    texportoptions o;
    o.progress = false;
    o.scale = 2;
    o.quality = texportoptions::tquality::high;
    std::string error;
    ASSERT_TRUE(ExportReplay(recorded, (dir / "big.mp4").string(), o, error)) << error;
    const auto big = fs::file_size(dir / "big.mp4");
    o.sizeLimit = int64_t(big / 2);
    ASSERT_TRUE(ExportReplay(recorded, (dir / "small.mp4").string(), o, error)) << error;
    EXPECT_LT(fs::file_size(dir / "small.mp4"), uintmax_t(o.sizeLimit));
    fs::remove_all(dir);
}

TEST(Export, EncoderSettingsForEachChoice) {
    using q = texportoptions::tquality;
    const struct {
        q quality;
        int64_t size;
        double ms;
        bool ok;
        bool compact;
        int64_t rateAtLeast, rateAtMost;  // of the pictures' cap; 0, 0: none
    } cases[] = {
        {q::high, 0, 600000, true, false, 0, 0},
        // A short shared clip is held only to the least bound: no squeezing.
        {q::share, 0, 17000, true, true, 2'500'000, 4'000'000},
        // Ten minutes shared: five megabytes a minute, the sound taken off.
        {q::share, 0, 600000, true, true, 350'000, 420'000},
        {q::high, 20'000'000, 60000, true, false, 1'500'000, 2'500'000},
        {q::share, 1'000'000, 600000, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        texportoptions o;
        o.quality = c.quality;
        o.sizeLimit = c.size;
        tvideosettings v;
        std::string error;
        ASSERT_EQ(ClipVideoSettings(o, c.ms, v, error), c.ok) << c.ms << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(v.compact, c.compact);
        EXPECT_GE(v.maxVideoBitRate, c.rateAtLeast) << c.ms;
        EXPECT_LE(v.maxVideoBitRate, c.rateAtMost) << c.ms;
        // Whatever is spent ahead still fits: the cap over the clip plus the buffer and the sound.
        if (c.rateAtMost > 0) {
            const double bits = double(v.maxVideoBitRate) * c.ms / 1000 + double(v.videoBuffer) +
                                double(v.soundBitRate) * c.ms / 1000;
            EXPECT_LT(bits / 8, double(c.size ? c.size : std::max<int64_t>(ShareLeastBytes, ShareBytesPerMinute * int64_t(c.ms) / 60000)));
        }
    }
}

}  // namespace
