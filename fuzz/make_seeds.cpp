// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzers' seed files: <out>/<fuzzer>/ gets the generated data
// files of its kind (the smaller ones: a fuzzer mutates small inputs
// faster) and a few own files made with the game's own writers.
//   make_seeds <game folder> <out folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "content/settings.h"
#include "platform/gamepad.h"
#include "fuzz/hsc_scramble.h"
#include "gfx/surface.h"
#include "net/lan.h"
#include "net/protocol.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "content/lang.h"
#include "ui/UHiScore.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/rules.h"
#include "world/replay.h"
#include "world/session.h"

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

void SettingsFiles() {
    tsettings s;
    Put("settings_ini", "defaults.ini", SettingsText(s, tsettingsfile{}));
    s.volume = 3;
    s.fullScreen = false;
    s.nameTags = tnametags::always;
    s.colourBlind = true;
    s.phonesHost = "192.168.1.20";
    s.phonesPort = 8080;
    s.keys[7] = 'M';
    s.keys[9] = PadKeyCode(2, 0);
    Put("settings_ini", "chosen.ini", SettingsText(s, tsettingsfile{}));
    Put("settings_ini", "edited.ini", "# mine\nlanguage = sk\nvolume = 11\nkey1 = Q\nkey2 = F1\r\n");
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

    // The kinds our writer never makes: 16 and 32 bits with and without
    // colour masks, a short (12-byte) header, a top-down picture, a colour
    // table shorter than 256 entries.
    auto bmp = [](uint32_t header, int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t colours,
                  const std::string& tail) {
        std::string s = "BM";
        const uint32_t masks = compression == 3 && header == 40 ? 12 : 0;
        const uint32_t entry = header == 12 ? 3 : 4;
        const uint32_t offset = 14 + header + masks + colours * entry;
        PutLE32(s, offset + uint32_t(tail.size()));
        PutLE32(s, 0);
        PutLE32(s, offset);
        PutLE32(s, header);
        if (header == 12) {
            PutLE16(s, uint16_t(w));
            PutLE16(s, uint16_t(h));
            PutLE16(s, 1);
            PutLE16(s, bits);
        } else {
            PutLE32(s, uint32_t(w));
            PutLE32(s, uint32_t(h));
            PutLE16(s, 1);
            PutLE16(s, bits);
            PutLE32(s, compression);
            PutLE32(s, uint32_t(tail.size()));
            PutLE32(s, 2835);
            PutLE32(s, 2835);
            PutLE32(s, colours);
            PutLE32(s, 0);
            s.append(header - 40, '\0');
            if (masks) {
                PutLE32(s, bits == 16 ? 0xF800 : 0xFF0000);
                PutLE32(s, bits == 16 ? 0x07E0 : 0x00FF00);
                PutLE32(s, bits == 16 ? 0x001F : 0x0000FF);
            }
        }
        for (uint32_t i = 0; i < colours * entry; ++i) s += char(i * 37);
        return s + tail;
    };
    std::string pixels;
    for (int i = 0; i < 96; ++i) pixels += char(i * 11 + 5);
    Put("bmp", "bits16.bmp", bmp(40, 5, 3, 16, 0, 0, pixels.substr(0, 36)));
    Put("bmp", "bits16-masks.bmp", bmp(40, 5, 3, 16, 3, 0, pixels.substr(0, 36)));
    Put("bmp", "bits32.bmp", bmp(40, 4, -3, 32, 0, 0, pixels.substr(0, 48)));
    Put("bmp", "bits32-masks-v5.bmp", bmp(124, 4, 3, 32, 3, 0, pixels.substr(0, 48)));
    Put("bmp", "core8.bmp", bmp(12, 6, 2, 8, 0, 16, pixels.substr(0, 16)));
    Put("bmp", "colours8.bmp", bmp(40, 3, 3, 8, 0, 5, pixels.substr(0, 12)));
    Put("bmp", "bits24-topdown.bmp", bmp(40, 3, -2, 24, 0, 0, pixels.substr(0, 24)));
    // Run-length coded pictures are refused.
    Put("bmp", "rle8.bmp", bmp(40, 4, 2, 8, 1, 4, pixels.substr(0, 8)));
    Put("bmp", "rle24.bmp", bmp(40, 2, 2, 24, 1, 0, pixels.substr(0, 16)));
    // A header of a length no writer uses.
    std::string odd = bmp(40, 2, 2, 24, 0, 0, pixels.substr(0, 16));
    SetLE32(odd, 14, 20);
    Put("bmp", "header20.bmp", odd);
}

void Sets() {
    // A set of three frames: every kind of run (skip, fill, copy) with the
    // runs running on from row to row, a frame without a header block, and
    // an empty one.
    std::string s = "GMX1";
    PutLE16(s, 2);
    s += "hb";
    s += char(GmxFormatRle);
    PutLE16(s, 3);
    const std::string runs = {char(0x02), char(0x83), char(7), char(0xC3), char(1), char(2), char(3), char(0x05),
                              char(0x84), char(9)};
    PutLE16(s, 4);
    PutLE16(s, uint16_t(-2));
    PutLE16(s, 3);
    PutLE16(s, 4);
    PutLE16(s, 4);
    PutLE32(s, uint32_t(runs.size()));
    s += runs;
    PutLE16(s, 0);
    PutLE16(s, 2);
    PutLE16(s, 2);
    PutLE32(s, 2);
    s += char(0x84);
    s += char(1);
    PutLE16(s, 0);
    PutLE16(s, 0);
    PutLE16(s, 0);
    PutLE32(s, 0);
    Put("gmx", "small.gmx", s);
}

// A phone's session: keep-alives, a name in Czech, a slot picked, touches,
// a side change, and a connection's query.
void PhoneFrames() {
    auto frames = [](std::initializer_list<std::string> list) {
        std::string s;
        for (const std::string& f : list) s += char(f.size()) + f;
        return s;
    };
    Put("phone_messages", "session.bin",
        frames({"k", "nJ\xC3\xA1ra \xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", "s3", "p1734280000123.456", "p", "d", "k"}));
    Put("phone_messages", "query.bin", frames({"t=0123456789ABCDEFGHJKMNPQ&k=QPNMKJHGFEDCBA9876543210", "s10", "n+"}));
    // The server's programs (fuzz/phone_server.cpp): two phones join on the
    // set-up, one names itself and picks a slot, the match starts and both
    // press; a stranger trickles, a phone stalls, and one comes back.
    auto text = [](uint8_t link, const std::string& t) {
        return std::string{char(link << 5 | 2), char(t.size()), char(2)} + t;
    };
    const std::string setup{char(8), char(1), char(0)}, match{char(8), char(2), char(0)};
    const std::string open0{char(0)}, open1{char(1 << 5)}, ws0{char(1), char(0), char(0)},
        ws1{char(1 << 5 | 1), char(0), char(3)}, drain{char(15)};
    Put("phone_server", "session.bin",
        setup + open0 + ws0 + open1 + ws1 + drain + text(0, "k") + text(0, "nPepa") + text(1, "s5") + match +
            text(0, "p1734280000123.4") + text(1, "p") + std::string{char(9), char(1)} + drain +
            std::string{char(7), char(40)} + std::string{char(6)} + std::string{char(2 << 5), char(2 << 5 | 1),
                                                                                  char(8), char(0)});
    Put("phone_server", "strangers.bin",
        setup + open0 + ws0 + std::string{char(3 << 5), char(3 << 5 | 3), char(3), 'G', 'E', 'T'} +
            std::string{char(4 << 5), char(4 << 5 | 1), char(2), char(1)} + std::string{char(7), char(80)} +
            text(0, "k") + std::string{char(7), char(199)} + std::string{char(0 | 4), char(3)});
}

// What PCs of a network game send each other, one message a file.
void NetMessages() {
    auto put = [](const char* file, const std::vector<uint8_t>& bytes) {
        Put("net_messages", file, std::string(bytes.begin(), bytes.end()));
    };
    put("hello.bin", WriteHello({"1.4.0", 7, "ACD47KMNPQ", "pc"}));
    tlineup lineup;
    lineup.slots[0] = {true, 0, 1, "Pepa"};
    lineup.slots[1] = {true, 1, 2, "Jana"};
    put("lineup.bin", WriteLineup(lineup));
    tnetinput press;
    press.count = 1;
    press.slots[0] = 2;
    tnetinput host;
    host.steps = 1;
    put("inputs-guest.bin", WriteInputs({1, 0, 0, 3, 1, {1}, {{0, 2}, {1, 3}}, {}, {{1, 1, {press, {}, press}}}, 0, 0, {}}));
    put("inputs-host.bin", WriteInputs({51, 1, 2, 4, 2, {2, 3}, {{1, 3}}, {{2, 1}}, {{0, 1, {host, host, host}}},
                                        0b110, 3, {{1, 5, 1, {2}}}}));
    put("inputs-direct.bin", WriteInputs({3, 0, 0, 4, 0, {}, {}, {}, {}, 0, 0, {{2, 5, 1, {3}}}}));
    put("claim.bin", WriteClaim({3, true, 2, "Jana"}));
    put("lan-query.bin", LanQuery());
    put("lan-answer.bin", LanAnswer(LanQuery(), "Hospoda", 4));
    put("watch-begin.bin", WriteWatchBegin({2, 40, 3000, 0x1234}));
    put("watch-piece.bin", WriteWatchPiece({1184, std::vector<uint8_t>(64, 7)}));
    put("watch-commands.bin", WriteWatchCommands({6, {{1, false, {}}, {1, false, {2, 4}}, {0, true, {}}}, 0x99}));
    put("watch-end.bin", WriteWatchEnd({8, 0x99}));
    put("view.bin", WriteView({tnetscreen::match, 7, 3, true, 2}));
    put("pause.bin", WritePauseAsk({true}));
    put("peer-links.bin", WritePeerLinks({0x1234567890ABCDEFull, {{1, uint64_t(0x7F000001) << 16 | 40000}, {3, uint64_t(0xC0A80114) << 16 | 27960}}}));
    put("peer-greet.bin", WritePeerGreet({0x1234567890ABCDEFull, 2}));
    put("match-inputs.bin", WriteMatchInputs(2, WriteInputs({1, 0, 0, 3, 1, {1}, {{0, 2}}, {}, {{1, 1, {press}}}, 0, 0, {}})));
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
    // A header that promises more than a buffer holds: the sound is streamed,
    // and the file ends long before the promise.
    std::string streamed = wave(2, 8, 3000);
    SetLE32(streamed, 40, 400000);
    Put("wave", "streamed.wav", streamed);
    // A data chunk of no bytes plays nothing.
    Put("wave", "empty.wav", wave(1, 8, 0));
}
// Replays of short matches made by the world itself: a shot, an uneven
// clock, Esc; each with a first byte that has the fuzzer make its checksum
// right and play its first steps, and one that has it take the file as it is.
void Replays() {
    UseFakeClock(1000);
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
        BeginMatch(TickCount());
        for (int t = 1; t <= 60 && !Match.ended; ++t) {
            if (t % 9 == 0) PressNow(1 + t % 3);
            AdvanceFakeClock(t % 10 == 0 ? 200 : t % 7 == 0 ? 30 : 50);
            TimerNow(TickCount());
            SettleClock(TickCount());
        }
        if (!Match.ended) AbortNow(TickCount());
        DropEvents();
        const std::string bytes = ReplayBytes(LastReplay());
        Put("replay", "match" + std::to_string(n) + "-sealed.vhr", "\x03" + bytes);
        Put("replay", "match" + std::to_string(n) + ".vhr", std::string(1, '\0') + bytes);
        ++n;
    }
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
    SettingsFiles();
    HighScores();
    Pictures();
    Waves();
    PhoneFrames();
    NetMessages();
    Sets();
    Replays();
    Take(game, "Gmx", ".gmx", "gmx", 8 << 10);
    Take(game, "Gmx", ".p16", "p16", 64 << 10);
    Take(game, "Menu", ".bmp", "bmp", 8 << 10);
    Take(game, "Graphics", ".bmp", "bmp", 8 << 10);
    Take(game, "Graphics", ".dat", "room_list", 64 << 10);
    // A room list whose picture lies off the screen.
    Put("room_list", "outside.dat", "hos2\n7499 -1\n900 700\n-\nEND\n");
    Take(game, "Graphics", ".act", "act", 64 << 10);
    Take(game, "Sounds", ".wav", "wave", 12 << 10);
    Take(game, "po", ".po", "catalogue", MaxCatalogueBytes);
    Put("catalogue", "cs.po", std::string(BuiltInCzechCatalogue()));
    return 0;
}
