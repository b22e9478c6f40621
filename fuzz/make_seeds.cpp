// Writes the fuzzers' seed files: <out>/<fuzzer>/ gets the generated data
// files of its kind (the smaller ones: a fuzzer mutates small inputs
// faster) and a few own files made with the game's own writers.
//   make_seeds <game folder> <out folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/roster.h"
#include "fuzz/hsc_scramble.h"
#include "gfx/surface.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "ui/UHiScore.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/rules.h"
#include "world/replay.h"

namespace fs = std::filesystem;

namespace {
fs::path out;

void Put(const std::string& fuzzer, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / fuzzer);
    std::ofstream f(out / fuzzer / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// The generated files of one kind, up to a size.
void Take(const fs::path& game, const std::string& folder, const std::string& ext, const std::string& fuzzer,
          uintmax_t maxBytes) {
    fs::create_directories(out / fuzzer);
    for (const auto& e : fs::directory_iterator(game / folder))
        if (e.path().extension() == ext && e.file_size() <= maxBytes)
            fs::copy_file(e.path(), out / fuzzer / e.path().filename(), fs::copy_options::overwrite_existing);
}

void Rosters() {
    InitRoster();
    Put("players_cfg", "defaults.cfg", RosterText());
    SoloName = W("Žofie");
    PlayerDefs[1].active = PlayerDefs[4].active = PlayerDefs[10].active = true;
    PlayerDefs[4].name = W("Čestmír Dlouhý");
    Put("players_cfg", "team.cfg", RosterText());
    Put("players_cfg", "short.cfg", "Jan\n\nA Eva\nN Petr\n");
}

// A store both ways: as a file (even seed) and as plain words (odd seed).
void PutStore(const std::string& name, const std::string& file) {
    std::string plain = HscScramble(file);
    plain[0] = char(plain[0] & ~1);
    Put("hsc_tab", name + ".tab", HscScramble(plain));
    plain[0] = char(plain[0] | 1);
    Put("hsc_tab", name + "-plain.tab", plain);
}

void HighScores() {
    Randomize();
    ClearHighScores();
    PutStore("empty", HiScoreFileBytes());
    InitRoster();
    const struct {
        int mode, room, slots;
        int32_t time, count;
    } matches[] = {{1, 1, 0, 900, 5}, {3, 2, 0, 400, 3}, {11, 1, 2, 800, 9}, {12, 2, 3, 777, 4}, {6, 1, 2, 0, 0}};
    for (const auto& m : matches) {
        GameMode = m.mode;
        RoomNo = m.room;
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].active = i <= m.slots;
        MatchResult = {m.time, m.count};
        StoreHighScore();
    }
    SoloName = "abc";  // a 3-byte key: the name block has plain tail bytes
    GameMode = 4;
    MatchResult = {300, 2};
    StoreHighScore();
    PutStore("filled", HiScoreFileBytes());
}

void Pictures() {
    // Small pictures of both kinds the loader keeps.
    TBitmap indexed(7, 5, pf8bit);
    for (int i = 0; i < 256; ++i) indexed.Palette[size_t(i)] = TColor(i * 0x010307);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) indexed.ScanLine(y)[x] = uint8_t(x * 31 + y * 7);
    TBitmap colour(9, 4, pf16bit);
    colour.Canvas().Brush.Color = RGBHex(0xC08040);
    colour.Canvas().FillRect({2, 1, 6, 3});
    fs::create_directories(out / "bmp");
    indexed.SaveToFile((out / "bmp" / "indexed.bmp").string());
    colour.SaveToFile((out / "bmp" / "colour.bmp").string());
}

void Waves() {
    // A short 8-bit mono sound and a 16-bit stereo one longer than a buffer,
    // so both the whole and the streamed way are seeded.
    auto wave = [](uint16_t channels, uint16_t bits, uint32_t dataBytes) {
        std::string s = "RIFF";
        PutLE32(s, 36 + dataBytes);
        s += "WAVEfmt ";
        PutLE32(s, 16);
        PutLE16(s, 1);
        PutLE16(s, channels);
        PutLE32(s, 22050);
        PutLE32(s, 22050u * channels * bits / 8);
        PutLE16(s, uint16_t(channels * bits / 8));
        PutLE16(s, bits);
        s += "data";
        PutLE32(s, dataBytes);
        for (uint32_t i = 0; i < dataBytes; ++i) s += char(i * 13);
        return s;
    };
    Put("wave", "mono8.wav", wave(1, 8, 300));
    Put("wave", "stereo16.wav", wave(2, 16, 2000));
}
// Replays of short matches made by the world itself: a shot, an uneven
// clock, Esc; each with a first byte that has the fuzzer make its checksum
// right and play its first steps, and one that has it take the file as it is.
void Replays() {
    UseFakeClock(1000);
    SetPlaySoundHook([](const std::string&, int) { AdvanceFakeClock(3); });
    const struct {
        int mode, room;
        bool tour;
    } matches[] = {{1, 1, false}, {6, 1, true}, {9, 2, false}, {12, 2, false}};
    int n = 0;
    for (const auto& m : matches) {
        InitRoster();
        for (int i = 1; i <= 3; ++i) PlayerDefs[i].active = true;
        PlayerDefs[2].side = 2;
        GameMode = m.mode;
        RoomNo = m.room;
        TourBothRooms = m.tour;
        RandSeed = uint32_t(77 + n);
        static bool ended = false;
        ended = false;
        MatchEndedHook = [] { ended = true; };
        StartMatch(false);
        for (int t = 1; t <= 60 && !ended; ++t) {
            if (t % 9 == 0) PlayerFires(1 + t % 3);
            AdvanceFakeClock(t % 10 == 0 ? 200 : 50);
            AdvanceMatch();
        }
        if (!ended) AbortMatch();
        const std::string bytes = ReplayBytes(LastReplay());
        Put("replay", "match" + std::to_string(n) + "-sealed.vhr", "\x03" + bytes);
        Put("replay", "match" + std::to_string(n) + ".vhr", std::string(1, '\0') + bytes);
        ++n;
    }
    SetPlaySoundHook(nullptr);
    MatchEndedHook = nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <game folder> <out folder>\n");
        return 2;
    }
    const fs::path game = argv[1];
    out = argv[2];
    fs::remove_all(out);  // written afresh: nothing a fuzzer added stays among the seeds
    Rosters();
    HighScores();
    Pictures();
    Waves();
    Replays();
    Take(game, "Gmx", ".gmx", "gmx", 256 << 10);
    Take(game, "Gmx", ".p16", "p16", 64 << 10);
    Take(game, "Menu", ".bmp", "bmp", 64 << 10);
    Take(game, "Graphics", ".bmp", "bmp", 64 << 10);
    Take(game, "Graphics", ".dat", "room_list", 64 << 10);
    Take(game, "Graphics", ".act", "act", 64 << 10);
    Take(game, "Sounds", ".wav", "wave", 128 << 10);
    return 0;
}
