// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: a recorded match plays back to the same world even when the clock
// ran unevenly; the file survives writing and reading unchanged; damaged,
// cut and hostile files are refused with a reason, never half read.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/bytes.h"
#include "platform/keys.h"
#include "tests/world_fixture.h"
#include "world/replay.h"
#include "world/rules.h"
#include "world/session.h"

namespace {

// The parts of the world a match changes, as one comparable text.
std::string WorldDigest() {
    // RandSeed is part of the text, so a playback that draws more or fewer random numbers is
    // caught here even when the figures end up in the same places.
    std::string s = std::to_string(MatchTicks) + "/" + std::to_string(MatchOver) + std::to_string(MatchAborted) + "/" +
                    std::to_string(RoomNo) + "/" + std::to_string(DownedCount) + "/" + std::to_string(RandSeed) + ":";
    // Figures and slots are counted from 1 up to and including the last, so index 0 stays out of
    // the text.
    for (int i = 1; i <= charCount; ++i) {
        const tchar& c = chars[i];
        s += std::to_string(c.active) + "," + std::to_string(c.pivotX) + "," + std::to_string(c.pivotY) + "," +
             std::to_string(c.heading) + "," + std::to_string(c.ammo) + "," + std::to_string(c.life) + ";";
    }
    for (int i = 1; i <= SlotCount; ++i)
        s += std::to_string(MatchSlots[i].score) + "," + std::to_string(MatchSlots[i].lives) + ";";
    // Bullets and things enter by number only; a bullet in another place with the same count would
    // not change this text.
    return s + std::to_string(bulletCount) + "/" + std::to_string(thingCount);
}

struct ReplayTest : WorldTest {
    void TearDown() override {
        // The hook is a global that outlives the test object. Clearing it keeps a later test's
        // match from calling the lambda that an earlier test installed.
        ReplayRecordedHook = nullptr;
        WorldTest::TearDown();
    }

    // A versus match in the pub on a clock that runs unevenly, as on a busy
    // PC: now and then a timer event comes late and takes several steps.
    void PlayUnevenMatch(int32_t mode, int64_t events) {
        GameMode = mode;
        RoomNo = 2;
        // Mode, room, players and sides are set before Begin(), which starts the match from them.
        // Slots 3 and 9 go to side 2.
        for (int s : {1, 3, 6, 9}) PlayerDefs[s].active = true;
        PlayerDefs[3].side = PlayerDefs[9].side = 2;
        Begin();
        // The loop ends early if the match does, so `events` is an upper bound and the recording
        // may hold fewer timer events.
        for (int64_t t = 1; t <= events && MatchEndedCount == 0; ++t) {
            // The slot runs through 1 to 10: t = 7 presses for slot 8, t = 14 for slot 5, t = 70
            // for slot 1. Slots that are not in the match get presses too, and at t = 77 two
            // presses, for slots 8 and 3, fall before the same timer event.
            if (t % 7 == 0) Press(1 + int32_t(t % 10));
            if (t % 11 == 0) Press(3);
            // The order of the tests matters where both divide: t = 221 is 13 * 17 and gets the
            // late gap of 180, not the short one of 30. The short gaps are there to give timer
            // events without a step.
            Timer(t % 13 == 0 ? 180 : t % 17 == 0 ? 30 : 50);
        }
    }

    // The match of `r` from its commands alone; the checksum of its end.
    uint64_t PlayBack(const treplay& r) {
        InitRoster();
        // The recorded match may have left this count above zero, and the loop below would then
        // stop before its first command.
        MatchEndedCount = 0;
        BeginReplayedMatch(r);
        Take();
        // Commands go straight to RunTic() and the fake clock is not moved between them, so the
        // number of steps comes from the recording and not from elapsed time.
        for (size_t k = 0; k < r.commands.size() && MatchEndedCount == 0; ++k) {
            RunTic(ReplayCommand(r, k));
            Take();
        }
        return MatchChecksum();
    }
};

TEST_F(ReplayTest, AnUnevenMatchPlaysBackToTheSameWorldThroughItsFile) {
    for (int32_t mode : {6, 8, 10}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Each mode starts from a fixed seed of its own, 4248, 4250 and 4252, so a failing run can
        // be repeated exactly.
        RandSeed = 4242u + uint32_t(mode);
        PlayUnevenMatch(mode, 900);
        // The digest and the checksum must be taken before PlayBack(), which plays in the same
        // globals and overwrites the recorded end.
        const std::string recordedWorld = WorldDigest();
        const uint64_t recorded = MatchChecksum();
        const std::string bytes = ReplayBytes(RecordingSoFar());
        treplay read;
        std::string why;
        ASSERT_EQ(ParseReplay(bytes, read, why), treplayread::ok) << why;
        // Writing the parsed replay again must give the same bytes, which shows that reading kept
        // what the file stores.
        EXPECT_EQ(ReplayBytes(read), bytes);
        bool several = false, none = false, presses = false;
        // An even recording would pass the comparison below without testing much. These flags make
        // sure that the log holds an event of several steps, one of none and one with a press.
        for (const treplaycommand& c : read.commands) {
            several = several || c.steps > 1;
            none = none || c.steps == 0;
            presses = presses || c.pressCount > 0;
        }
        EXPECT_TRUE(several && none && presses) << "the log should hold late, early and pressed timer events";
        EXPECT_GT(read.commands.size(), 300u) << "the match ended too soon to show anything";

        // Playback starts at another clock reading than the recording did, so a result that hung
        // on absolute time would differ.
        AdvanceFakeClock(123457);  // the clock of a later evening
        EXPECT_EQ(PlayBack(read), recorded);
        // The checksum only tells that the worlds differ; the text also shows in the failure
        // message which values do.
        EXPECT_EQ(WorldDigest(), recordedWorld);
    }
}

TEST_F(ReplayTest, TheEndOfAMatchHandsOverTheRecordingOnce) {
    // The lambda captures nothing and reaches these two because they are static. Statics keep
    // their values when the test is repeated in one process, hence the reset of `handed` below.
    static int handed = 0;
    static size_t commands = 0;
    handed = 0;
    ReplayRecordedHook = [](const treplay& r) {
        ++handed;
        commands = r.commands.size();
    };
    PlayUnevenMatch(7, 60);
    Press(1);
    // Giving up adds one command of its own to those of the 60 timer events, which makes the 61
    // expected below. The press just before has had no timer event yet and must go into that last
    // command.
    AbortNow(TickCount());
    Take();
    EXPECT_EQ(handed, 1);
    ASSERT_EQ(commands, 61u);
    const treplaycommand& last = LastReplay().commands.back();
    EXPECT_TRUE(last.abort);
    EXPECT_EQ(last.pressCount, 1u) << "the press before Esc is part of its command";
    // Watching it again records nothing.
    PlayBack(LastReplay());
    // The hook is still installed here, so a playback that handed over a recording would raise the
    // count to 2.
    EXPECT_EQ(handed, 1);
}

TEST_F(ReplayTest, AReplayOfAMillionPressesIsReadAndPlayedInOneGo) {
    const std::string bytes = ReplayBytes(HostileReplay());
    // The file is exactly as long as the limit allows, so this also checks that the limit itself
    // is still accepted.
    ASSERT_EQ(bytes.size(), MaxReplayBytes);
    treplay r;
    std::string why;
    ASSERT_EQ(ParseReplay(bytes, r, why), treplayread::ok) << why;
    ASSERT_GT(r.presses.size(), 1000000u);
    BeginReplayedMatch(r);
    Take();
    // Only the first of the 101 commands is run, and it must count as a single tick however many
    // presses come with it.
    RunTic(ReplayCommand(r, 0));
    Take();
    EXPECT_EQ(MatchTicks, 1);
    EXPECT_EQ(r.commands.size(), 101u);
    // The first press fires; the arm is still up for all the others.
    EXPECT_EQ(chars[1].ammo, 5);
    EXPECT_EQ(Count("Shot"), 1);
}

// A small sound replay to spoil: two slots, two timer events and a shot
// before a late third one.
std::string GoodBytes() {
    treplay r;
    r.gameVersion = GameVersion();
    r.recordedAt = 1765800000;
    r.mode = 6;
    r.room = 1;
    // Only slots 1 and 2 are on, but the others get a valid name, side and colour as well. The
    // reader checks those too: the cases below spoil slots 4 and 7 and expect a refusal.
    for (int i = 1; i <= SlotCount; ++i) r.slots[i] = {i <= 2, "Karel", 1, PlayerColours[i]};
    r.randSeed = 99;
    // The presses of the whole match lie in one list, and each command takes the next pressCount
    // of them. Here the third command takes the single press, by slot 2.
    r.presses = {2};
    r.commands = {{.gapMs = 50, .steps = 1}, {.gapMs = 50, .steps = 1}, {.gapMs = 103, .pressCount = 1, .steps = 2}};
    return ReplayBytes(r);
}

// The checksum made right again, so the check behind it is reached.
std::string Sealed(std::string d) {
    // The last four bytes hold the checksum of everything before them, low byte first. `d` must
    // have at least four bytes, or the subtraction wraps round.
    SetLE32(d, d.size() - 4, ReplayChecksum(d, d.size() - 4));
    return d;
}

// The command bytes of GoodBytes() replaced by `events`.
std::string WithEvents(const std::string& events) {
    std::string d = GoodBytes();
    // The file ends with a four-byte length, the commands and a four-byte checksum. The search
    // starts where the length of an empty block would be and steps back until the stored number
    // equals the bytes between it and the checksum: a block of 5 bytes has its length at size -
    // 13, and 13 - 8 = 5.
    size_t lengthAt = d.size() - 8;
    while (GetLE32(d, lengthAt) != d.size() - 8 - lengthAt) --lengthAt;
    d = d.substr(0, lengthAt);
    PutLE32(d, uint32_t(events.size()));
    d += events;
    // Four bytes to hold the place of the checksum, which Sealed() then fills in.
    PutLE32(d, 0);
    return Sealed(d);
}

treplay Changed(void (*change)(treplay&)) {
    treplay r;
    std::string why;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function that returns one.
    EXPECT_EQ(ParseReplay(GoodBytes(), r, why), treplayread::ok) << why;
    change(r);
    return r;
}

TEST(ReplayFile, DamagedFilesAreRefusedWithAReason) {
    const std::string good = GoodBytes();
    // The version's text starts at byte 7 and eight more bytes lie between it and the mode. With a
    // version of five characters the mode is at 20, the room at 21 and the first slot's on flag at
    // 23.
    const size_t versionAt = 7, modeAt = 7 + std::string(GameVersion()).size() + 8;
    struct tcase {
        const char* what;
        // A std::string made from a bare literal ends at its first zero byte, so cases such as the
        // press by slot 0 pass the length as well.
        std::string bytes;
        // The cases with another format or game version are not sealed again and still expect
        // otherVersion, so the reader must judge both before it looks at the checksum.
        treplayread result;
        const char* reason;
    } cases[] = {
        {"empty", "", treplayread::damaged, "not a replay"},
        {"another file", "BM" + good.substr(2), treplayread::damaged, "not a replay"},
        {"a byte changed", std::string(good).replace(modeAt + 20, 1, "X"), treplayread::damaged, "checksum"},
        {"checksum gone", good.substr(0, good.size() - 4), treplayread::damaged, ""},
        {"a byte added", Sealed(good.substr(0, good.size() - 4) + "x" + good.substr(good.size() - 4)),
         treplayread::damaged, "do not fill"},
        {"the format of clock readings", std::string(good).replace(4, 2, std::string("\1\0", 2)),
         treplayread::otherVersion, "replay format 1"},
        {"other game version", std::string(good).replace(versionAt, 1, "9"), treplayread::otherVersion, "version 9"},
        {"version unreadable", std::string(good).replace(versionAt, 1, "\x01"), treplayread::damaged, "version"},
        {"mode 0", Sealed(std::string(good).replace(modeAt, 1, std::string(1, '\0'))), treplayread::damaged, "mode"},
        {"mode 14", Sealed(std::string(good).replace(modeAt, 1, "\x0e")), treplayread::damaged, "mode"},
        {"room 3", Sealed(std::string(good).replace(modeAt + 1, 1, "\x03")), treplayread::damaged, "room"},
        {"tour from the pub", ReplayBytes(Changed([](treplay& r) { r.room = 2, r.tour = true; })), treplayread::damaged, "room"},
        {"beer tap in the gym", ReplayBytes(Changed([](treplay& r) { r.mode = 9; })), treplayread::damaged, "pub"},
        {"slot half on", Sealed(std::string(good).replace(modeAt + 3, 1, "\x02")), treplayread::damaged, "slot 1"},
        {"side 3", ReplayBytes(Changed([](treplay& r) { r.slots[4].side = 3; })), treplayread::damaged, "slot 4"},
        {"colour past 24 bits", ReplayBytes(Changed([](treplay& r) { r.slots[2].colour = 0x1000000; })),
         treplayread::damaged, "slot 2"},
        {"name of 16 bytes", ReplayBytes(Changed([](treplay& r) { r.slots[7].name = std::string(16, 'a'); })),
         treplayread::damaged, "slot 7"},
        {"name with a line break", ReplayBytes(Changed([](treplay& r) { r.slots[1].name = "a\nb"; })),
         treplayread::damaged, "slot 1"},
        {"name with +", ReplayBytes(Changed([](treplay& r) { r.soloName = "a+b"; })), treplayread::damaged, "name"},
        {"date before 1970", ReplayBytes(Changed([](treplay& r) { r.recordedAt = -5; })), treplayread::damaged, "date"},
        {"unknown command", WithEvents("\x05\x90"), treplayread::damaged, "unknown kind 144"},
        {"press by slot 0", WithEvents(std::string("\x80\x00\x01\x01\x00", 5)), treplayread::damaged, "slot 0"},
        {"press by slot 11", WithEvents(std::string("\x80\x00\x01\x01\x0b", 5)), treplayread::damaged, "slot 11"},
        {"presses cut off", WithEvents(std::string("\x80\x05\x01\x03\x01", 5)), treplayread::damaged, "cut off"},
        {"presses the file cannot hold", WithEvents(std::string("\x80\x00\x01\x90\x4e\x01", 6)), treplayread::damaged,
         "cut off"},
        {"a stall of 100001 steps", WithEvents(std::string("\x80\x00\xa1\x8d\x06\x00", 6)), treplayread::damaged,
         "100001 steps"},
        {"six stalls of 100000 steps", WithEvents([] {
             std::string d;
             // These stalls are refused for their sum, 600000 steps, with another reason than the
             // single stall of 100001 above.
             for (int i = 0; i < 6; ++i) d += std::string("\x80\x00\xa0\x8d\x06\x00", 6);
             return d;
         }()),
         treplayread::damaged, "more steps"},
        {"number of six bytes", WithEvents("\x80\x80\x80\x80\x80\x80\x01\x01\x00"), treplayread::damaged, "too"},
        {"number past 32 bits", WithEvents("\x80\xff\xff\xff\xff\x1f\x01\x00"), treplayread::damaged, "too large"},
        {"number cut off", WithEvents("\x80\x84"), treplayread::damaged, "cut off"},
        {"a week in one gap", WithEvents(std::string("\x80\x80\x88\xb2\xa0\x02\x01\x00", 8)), treplayread::damaged,
         "longer"},
        {"a week in small gaps", WithEvents(std::string(200000, '\x7f') + std::string(200000, '\x7f')),
         treplayread::damaged, "longer"},
        {"a command after Esc", WithEvents(std::string("\x81\x00\x00\x05", 4)), treplayread::damaged, "given up"},
        {"Esc at the end", WithEvents(std::string("\x02\x81\x01\x01\x01", 5)), treplayread::ok, ""},
    };
    for (const tcase& c : cases) {
        treplay r;
        // A value no replay has, so the check for mode 1 below proves that a refusal resets `r`
        // rather than leaving it untouched.
        r.mode = 77;
        std::string why;
        EXPECT_EQ(ParseReplay(c.bytes, r, why), c.result) << c.what << ": " << why;
        if (c.result == treplayread::ok) continue;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_TRUE(r.commands.empty() && r.mode == 1) << c.what << ": a refused file leaves nothing behind";
    }
}

TEST(ReplayFile, EveryCutOfAGoodFileIsRefused) {
    const std::string good = GoodBytes();
    // The cut falls once at each length from 0 to one byte short of the whole, so it also lands
    // inside fields.
    for (size_t n = 0; n < good.size(); ++n) {
        treplay r;
        std::string why;
        // The answer must be damaged even where the cut goes through the version; a shortened
        // version must not pass for another one.
        EXPECT_EQ(ParseReplay(good.substr(0, n), r, why), treplayread::damaged) << n << " bytes";
    }
}

TEST(ReplayFile, OnlyAReadableFileOfSensibleSizeIsRead) {
    // The process number keeps test programs running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("hlidka-replay-" + std::to_string(::getpid()));
    // This also makes `dir` itself, which write() needs. The folder carries a replay's file name
    // to check that a path which exists but is no file is refused.
    std::filesystem::create_directories(dir / "a-folder.vhr");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed back.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string good = GoodBytes();
    const struct {
        std::string path;
        treplayread result;
        // The refusals expect the file's name in the reason, which LoadReplay() has to add, since
        // ParseReplay() is given only the bytes.
        const char* reason;
    } cases[] = {
        {write("good.vhr", good), treplayread::ok, ""},
        {(dir / "missing.vhr").string(), treplayread::damaged, "missing.vhr"},
        {(dir / "a-folder.vhr").string(), treplayread::damaged, "a-folder.vhr"},
        {write("huge.vhr", good + std::string(MaxReplayBytes, '\0')), treplayread::damaged, "huge.vhr"},
        {write("cut.vhr", good.substr(0, 40)), treplayread::damaged, "cut.vhr is damaged ("},
        {write("other.vhr", std::string(good).replace(4, 1, "\x07")), treplayread::otherVersion, "other.vhr: it was recorded"},
    };
    for (const auto& c : cases) {
        treplay r;
        std::string why;
        EXPECT_EQ(LoadReplay(c.path, r, why), c.result) << c.path << ": " << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The checks above are EXPECTs, which carry on after a failure, so the folder is removed then
    // too.
    std::filesystem::remove_all(dir);
}

}  // namespace
