// SPDX-License-Identifier: GPL-3.0-or-later
// Effects by name: variant choice from the shared random generator, the
// path beside the executable, silence for missing files, and the generated
// effects themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "sound/system.h"
#include "tests/sound_wavefile.h"

namespace {

// Checks how a sound name turns into the file that is played, and what is played when there is
// none. The SoundNames tests set RandSeed by hand and either call ResolveSoundName or listen at
// the PlaySound hook. The PlaySoundTest cases put a TSoundSystem on an offline device into the
// global SoundSystem, call PlaySound, and count channels after a worker pass. RandSeed, the data
// folder, the hook and SoundSystem are shared state, so what one test changes has to be set again
// or put back.
TEST(SoundNames, AVariantDrawsExactlyOneRandomNumber) {
    struct {
        const char* name;
        int variants;  // 0: no draw
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {"bum?6", 6, "bum", ""}, {"au?5", 5, "au", ""}, {"x?2y", 2, "x", "y"}, {"ShotFire", 0, "ShotFire", ""},
        {"odd?", 0, "odd?", ""}, {"a?b", 0, "a?b", ""},
    };
    for (const auto& c : cases) {
        RandSeed = 12345;
        uint32_t before = RandSeed;
        std::string got = ResolveSoundName(c.name);
        if (c.variants == 0) {
            EXPECT_EQ(RandSeed, before) << c.name;
            EXPECT_EQ(got, c.prefix) << c.name;
            continue;
        }
        // Rewinds the generator and makes the one expected draw. Ending at the same seed shows
        // that the name cost a single draw; a draw of 0 for "x?2y" must give "x1y".
        uint32_t after = RandSeed;
        RandSeed = before;
        int k = Random(c.variants) + 1;
        EXPECT_EQ(RandSeed, after) << c.name;
        EXPECT_EQ(got, c.prefix + std::to_string(k) + c.suffix) << c.name;
    }
}

TEST(SoundNames, EveryVariantHasTheSameChance) {
    // A fixed seed makes the counts repeatable. The expected 6000 / 6 = 1000 has a standard
    // deviation of about 29, so 120 allows roughly four of them.
    RandSeed = 777;
    std::map<std::string, int> seen;
    for (int i = 0; i < 6000; i++) seen[ResolveSoundName("bum?6")]++;
    ASSERT_EQ(seen.size(), 6u);
    for (int k = 1; k <= 6; k++) EXPECT_NEAR(seen["bum" + std::to_string(k)], 1000, 120) << k;
}

TEST(SoundNames, TheHookHearsTheChosenVariant) {
    std::vector<std::pair<std::string, int>> heard;
    SetPlaySoundHook([&](const std::string& name, int volume) { heard.push_back({name, volume}); });
    RandSeed = 1;
    PlaySound("au?5", -2200);
    PlaySound("MenuUp", 0);
    // Taken out before the first ASSERT, which can leave the test early: the lambda refers to the
    // local heard.
    SetPlaySoundHook(nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first.substr(0, 2), "au");
    EXPECT_EQ(heard[0].second, -2200);
    EXPECT_EQ(heard[1], (std::pair<std::string, int>{"MenuUp", 0}));
}

// PlaySound through a real sound system on an offline device, driven by hand.
struct PlaySoundTest : ::testing::Test {
    tTempDir dir;
    TSfxThread* worker = nullptr;
    void SetUp() override {
        SoundSystem = std::make_unique<TSoundSystem>([] { return TAudioDevice::OpenOffline(); });
        ASSERT_TRUE(SoundSystem->Open());
        SoundSystem->SetMasterVolume(1000);
        worker = SoundSystem->StartManualWorker();
    }
    void TearDown() override {
        // The system goes first, while the temporary folder its files came from still exists; the
        // fixture's members are destroyed only after TearDown.
        SoundSystem.reset();
        SetDataDir(GAME_DIR);
    }
    size_t Played() {
        // One pass starts what was queued. The count is taken before Finish, and a new worker
        // follows so that the next count starts from nothing.
        worker->Pass(true);
        size_t n = worker->Channels().size();
        worker->Finish();
        SoundSystem->SetRunning(false);
        worker = SoundSystem->StartManualWorker();
        return n;
    }
};

TEST_F(PlaySoundTest, MissingFilesAreSilent) {
    SetDataDir(dir.path);  // no Sounds folder at all
    PlaySound("ShotFire", 0);
    PlaySound("bum?6", -1000);
    EXPECT_EQ(Played(), 0u);

    // Only au1 exists: a draw of any other variant stays silent.
    std::filesystem::create_directories(dir.path + "Sounds");
    WriteFile(dir.path + "Sounds/au1.wav", WaveBytes(Frames16(100, 100)));
    int silent = 0, heard = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        RandSeed = seed;
        // Predicts the draw PlaySound will make. Resolving uses up that draw, so the seed is set
        // again before playing.
        bool first = ResolveSoundName("au?5") == "au1";
        RandSeed = seed;
        PlaySound("au?5", 0);
        size_t n = Played();
        EXPECT_EQ(n, first ? 1u : 0u) << seed;
        (first ? heard : silent)++;
    }
    // Both outcomes must occur among the twenty seeds, or the loop would have tested only one of
    // them.
    EXPECT_GT(silent, 0);
    EXPECT_GT(heard, 0);
}

TEST_F(PlaySoundTest, EveryEffectOfTheGameIsGeneratedAndPlayable) {
    SetDataDir(GAME_DIR);
    const std::vector<std::string> names = {"ShotFire", "ShotEmpty", "ShotReload", "ShotBounce", "au1",   "au2",
                                            "au3",      "au4",       "au5",        "bum1",       "bum2",  "bum3",
                                            "bum4",     "bum5",      "bum6",       "ItemHeal",   "WPReached",
                                            "Victory",  "Loss",      "MenuUp",     "MenuDown",   "mapsel",
                                            "MenuChange", "MenuStart"};
    for (const auto& name : names) {
        PlaySound(name, 0);
        worker->Pass(true);
        ASSERT_EQ(worker->Channels().size(), 1u) << name;
        bool longOne = name == "Victory" || name == "Loss";
        EXPECT_EQ(worker->Channels()[0]->isStatic, !longOne) << name;
        worker->Finish();
        SoundSystem->SetRunning(false);
        worker = SoundSystem->StartManualWorker();

        // Loud enough to hear, never at full scale.
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(DataPath("Sounds/" + name + ".wav"), bytes)) << name;
        int peak = 0;
        // Samples start after the 44-byte plain header. The bytes go through uint8_t so that a
        // negative char cannot spill into the high byte, and int16_t brings back the sign.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8))));
        EXPECT_GT(peak, 32768 / 8) << name;
        EXPECT_LT(peak, 32768 * 3 / 4) << name;
    }
}

}  // namespace
