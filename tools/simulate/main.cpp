// SPDX-License-Identifier: GPL-3.0-or-later
// Headless match runner: plays a match from a seed and a script of key
// presses on the fake clock and prints the world as JSON.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "content/modes.h"
#include "content/roster.h"
#include "content/controls.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/heavyload.h"
#include "tools/simulate/simulate.h"
#include "ui/UHiScore.h"
#include "world/bullets.h"
#include "world/chars.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/replay.h"
#include "world/rules.h"
#include "world/session.h"
#include "world/step.h"
#include "world/things.h"
#include "world/walls.h"

namespace {
// Caps --ticks and is also the limit of an --until-end run, so a match that never ends still
// stops: 200000 events of 50 ms are 10000 s on the fake clock.
constexpr int64_t MaxEvents = 200000;

// Filled both by the play-sound hook and by the match's sound events. The map keeps the names
// sorted, so the JSON lists them in the same order whichever sound came first.
std::map<std::string, int> soundCounts;
std::vector<std::string> errorTexts;

// --synctest N: every timer event the match goes back N timer events and
// runs them again from their commands; a checksum that comes out different
// is a mismatch.
int synctestFrames = 0;
// Counts reruns, not distinct events. With N = 3 and no mismatch the first five events add 1, 2,
// 3, 3 and 3, which makes 12.
int64_t synctestChecked = 0;
// The event's number counts from 1, like the T of --press; matchTicks is read from the world just
// after the rerun that differed.
struct tmismatch {
    int64_t tic;
    int32_t matchTicks;
};
std::vector<tmismatch> synctestMismatches;

// Ends the process with code 2, so callers need no return after it. An empty complaint, as from
// --help, prints the usage alone, with the same code.
[[noreturn]] void Usage(const std::string& complaint) {
    if (!complaint.empty()) std::fprintf(stderr, "simulate: %s\n", complaint.c_str());
    std::fprintf(stderr,
                 "usage: simulate --mode M --room R [--players 1,4,9] [--sides 1,2,1] [--seed S]\n"
                 "                [--ticks N | --until-end] [--press T:KEY ...] [--hiscore FILE] [--bench]\n"
                 "                [--contacts]  (then a line: fastest legs, how long figures stay close)\n"
                 "                [--record FILE]  (the match's replay)\n"
                 "                [--synctest N]  (goes back N timer events at every one and runs them again)\n"
                 "       simulate --replay FILE [--hiscore FILE]  (plays a replay, as recorded)\n"
                 "  R: 1 gym, 2 pub, 3 both rooms in one match\n"
                 "  KEY: a key code (decimal or 0x..) or ESC, F1, Q, CTRL, SPACE, N, DOWN, NUM0, PLUS, LMB, RMB\n");
    // frames.cpp sets this, with the other Sim hooks, in the constructor of a static object, so it
    // is in place before main runs.
    if (SimExtraUsage) std::fprintf(stderr, "%s", SimExtraUsage);
    std::exit(2);
}

// Base 0 takes decimal, 0x hex and leading-zero octal: "0x1B" gives 27 and "010" gives 8. The
// whole text must be a number, so "12x" fails, and v is left alone on failure. A number too large
// comes back as the largest long long, which callers with an upper bound then refuse.
bool ParseInt(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 0);
    if (*end != '\0') return false;
    v = n;
    return true;
}

// The index is that of the option itself and the value is the argument after it. Nothing is
// consumed here: the caller steps over both.
int64_t IntArg(const std::vector<std::string>& args, size_t at, int64_t lo, int64_t hi) {
    if (at + 1 >= args.size()) Usage(args[at] + " needs a value");
    int64_t v = 0;
    if (!ParseInt(args[at + 1], v) || v < lo || v > hi)
        Usage(args[at] + ": " + args[at + 1] + " is not a number from " + std::to_string(lo) + " to " +
              std::to_string(hi));
    return v;
}

// Splits at commas: "1,4,9" gives 1, 4 and 9 in that order, with duplicates kept. Each part must
// be a number in range, so the list returned has at least one entry.
std::vector<int32_t> ListArg(const std::vector<std::string>& args, size_t at, int32_t lo, int32_t hi) {
    if (at + 1 >= args.size()) Usage(args[at] + " needs a value");
    std::vector<int32_t> out;
    std::string s = args[at + 1];
    size_t from = 0;
    // Equality counts too: after "1," the next start equals the length, which yields one more,
    // empty part that ParseInt refuses. With a plain less-than a trailing comma would pass
    // unnoticed.
    while (from <= s.size()) {
        size_t comma = s.find(',', from);
        std::string part = s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int64_t v = 0;
        if (!ParseInt(part, v) || v < lo || v > hi)
            Usage(args[at] + ": " + part + " is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out.push_back(int32_t(v));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// Names are tried before numbers, and letter case does not matter: "esc" finds ESC, and "0x1b"
// becomes "0X1B", which still parses as 27. Letters not in the table must be given by their code.
// The code is left alone on failure.
bool KeyCode(std::string name, uint16_t& code) {
    // The cast keeps bytes from 0x80 up from reaching toupper as negative values, which is
    // undefined.
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    static const std::map<std::string, uint16_t> names{
        {"ESC", VK_ESCAPE}, {"F1", VK_F1},     {"Q", 'Q'},          {"CTRL", VK_CONTROL},
        {"SPACE", VK_SPACE}, {"N", 'N'},       {"DOWN", VK_DOWN},   {"NUM0", VK_NUMPAD0},
        {"PLUS", VK_ADD},    {"LMB", VK_MOUSE_LEFT}, {"RMB", VK_MOUSE_RIGHT}};
    if (auto it = names.find(name); it != names.end()) {
        code = it->second;
        return true;
    }
    int64_t v = 0;
    if (!ParseInt(name, v) || v < 0 || v > 0xFFFF) return false;
    code = uint16_t(v);
    return true;
}

// Every branch moves the index by what it used, 2 with a value and 1 without. The checks between
// options wait until after the loop, so their order on the command line is free. A repeated
// --mode, --players or the like replaces the earlier value, while --press adds up.
void ParseOptions(const std::vector<std::string>& args, tsimoptions& o) {
    bool haveMode = false, haveRoom = false, haveTicks = false;
    for (size_t i = 1; i < args.size();) {
        const std::string& a = args[i];
        if (a == "--mode") {
            o.mode = int32_t(IntArg(args, i, 1, ModeCount));
            haveMode = true;
            i += 2;
        } else if (a == "--room") {
            o.room = int32_t(IntArg(args, i, 1, 3));
            haveRoom = true;
            i += 2;
        } else if (a == "--players") {
            o.players = ListArg(args, i, 1, 10);
            i += 2;
        } else if (a == "--sides") {
            o.sides = ListArg(args, i, 1, 2);
            i += 2;
        } else if (a == "--seed") {
            o.seed = uint32_t(IntArg(args, i, 0, 0xFFFFFFFFLL));
            i += 2;
        } else if (a == "--ticks") {
            o.ticks = IntArg(args, i, 0, MaxEvents);
            haveTicks = true;
            i += 2;
        } else if (a == "--until-end") {
            o.untilEnd = true;
            i += 1;
        } else if (a == "--press") {
            if (i + 1 >= args.size()) Usage("--press needs T:KEY");
            const std::string& p = args[i + 1];
            size_t colon = p.find(':');
            int64_t t = 0;
            uint16_t key = 0;
            if (colon == std::string::npos || !ParseInt(p.substr(0, colon), t) || t < 1 ||
                !KeyCode(p.substr(colon + 1), key))
                Usage("--press: " + p + " is not T:KEY with T from 1");
            // Kept in the order given, not sorted by event. Presses for the same event are carried
            // out in this order.
            o.presses.emplace_back(t, key);
            i += 2;
        } else if (a == "--hiscore") {
            if (i + 1 >= args.size()) Usage("--hiscore needs a file");
            o.hiscore = args[i + 1];
            i += 2;
        } else if (a == "--record" || a == "--replay") {
            if (i + 1 >= args.size()) Usage(a + " needs a file");
            (a == "--record" ? o.record : o.replay) = args[i + 1];
            i += 2;
        } else if (a == "--contacts") {
            contactStats = true;
            i += 1;
        } else if (a == "--synctest") {
            synctestFrames = int(IntArg(args, i, 1, 64));
            i += 2;
        } else if (a == "--bench") {
            o.bench = true;
            i += 1;
        } else if (a == "--help" || a == "-h") {
            Usage("");
        } else {
            // The hook returns how many arguments it used, the option included, and 0 for one it
            // does not know. Refusing 0 also keeps this loop from standing still.
            int took = SimExtraOption ? SimExtraOption(args, i) : 0;
            if (took <= 0) Usage("unknown option " + a);
            i += size_t(took);
        }
    }
    // The benchmarks need no match options. --bench-frames sets this flag as well, so it leaves
    // here too.
    if (o.bench) return;
    if (!o.replay.empty()) {
        if (haveMode || haveRoom || haveTicks || o.untilEnd || !o.presses.empty() || !o.players.empty() ||
            !o.sides.empty() || !o.record.empty())
            Usage("--replay takes the match, its line-up and presses from the file");
        return;
    }
    if (!haveMode || !haveRoom) Usage("--mode and --room are required");
    if (haveTicks && o.untilEnd) Usage("give either --ticks or --until-end");
    // Sides go with players by position: --players 1,4 --sides 2,1 puts slot 1 on side 2 and slot
    // 4 on side 1.
    if (!o.sides.empty() && o.sides.size() != o.players.size()) Usage("--sides needs one side per player");
    if (ModeRule(o.mode).beerTap && o.room != 2) Usage("mode 9 is played in the pub (--room 2)");
}

std::string Json(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

const char* B(bool v) { return v ? "true" : "false"; }

// Builds the whole object in one string and prints it as a single line. The num and flag helpers
// leave a comma after their field, so something must follow each of them; the errors array near
// the end is the first part to close without one.
void PrintWorld(bool ended) {
    std::string s = "{";
    auto num = [&](const char* k, long long v) { s += std::string("\"") + k + "\":" + std::to_string(v) + ","; };
    auto flag = [&](const char* k, bool v) { s += std::string("\"") + k + "\":" + B(v) + ","; };
    // Works the slot number out from the record's address: PlayerDefs[4] lies 3 past
    // PlayerDefs[1], plus 1 gives 4. It holds only for a reference into PlayerDefs, so the record
    // must reach this lambda without being copied.
    auto slotOf = [](const tplayerdef& p) { return int(&p - &PlayerDefs[1]) + 1; };
    // The first count records of a list as an array of objects; fields(r)
    // writes a record's fields, each with its comma.
    auto objects = [&](const char* k, const auto& list, int count, auto fields) {
        s += std::string("\"") + k + "\":[";
        // The game's lists count from 1. The callback must write at least one field, or the line
        // that swaps the last comma for a brace would overwrite the opening brace instead.
        for (int i = 1; i <= count; ++i) {
            s += "{";
            fields(list[i]);
            s.back() = '}';  // in place of the last field's comma
            if (i < count) s += ",";
        }
        s += "],";
    };
    num("GameMode", GameMode);
    num("RoomNo", RoomNo);
    flag("TourBothRooms", TourBothRooms);
    num("MatchTicks", MatchTicks);
    flag("MatchOver", MatchOver);
    flag("MatchAborted", MatchAborted);
    num("WaypointNo", WaypointNo);
    num("PenaltyTicks", PenaltyTicks);
    num("RoomFactor", RoomFactor);
    num("AiFireChance", AiFireChance);
    num("EnemyTotal", EnemyTotal);
    num("DownedCount", DownedCount);
    num("ReinforceCountdown", ReinforceCountdown);
    num("ReinforceInterval", ReinforceInterval);
    num("BottleRate", BottleRate);
    num("wallCount", wallCount);
    s += "\"AreaCounts\":[";
    for (int i = 1; i <= AreaListCount; ++i) s += std::to_string(AreaCounts[i]) + (i < AreaListCount ? "," : "");
    s += "],";
    num("charCount", charCount);
    objects("chars", chars, charCount, [&](const tchar& c) {
        num("index", c.index);
        flag("active", c.active);
        num("downTimer", c.downTimer);
        num("player", c.player);
        num("kind", c.kind);
        num("pivotX", c.pivotX);
        num("pivotY", c.pivotY);
        num("heading", c.heading);
        num("legAngle", c.legAngle);
        num("pivotLeg", c.pivotLeg);
        flag("clockwise", c.clockwise);
        num("turnSpeed", c.turnSpeed);
        num("ammo", c.ammo);
        num("life", c.life);
        flag("armed", c.armed);
    });
    num("bulletCount", bulletCount);
    num("thingCount", thingCount);
    objects("things", things, thingCount, [&](const tthing& t) {
        flag("active", t.active);
        num("kind", t.kind);
        num("number", t.number);
        num("x", t.x);
        num("y", t.y);
    });
    // All slots are listed, inactive ones too. Name and side come from the line-up, score and
    // lives from the match's own record of the same slot.
    objects("players", PlayerDefs, SlotCount, [&](const tplayerdef& p) {
        flag("active", p.active);
        // Json does not convert anything, so the name has to be turned into UTF-8 first.
        s += "\"name\":" + Json(ToUtf8(p.name)) + ",";
        num("side", p.side);
        num("score", MatchSlots[slotOf(p)].score);
        num("lives", MatchSlots[slotOf(p)].lives);
    });
    flag("ended", ended);
    s += "\"MatchResult\":{\"time\":" + std::to_string(MatchResult.time) +
         ",\"count\":" + std::to_string(MatchResult.count) + "},";
    flag("NewBest", NewBest);
    s += "\"sounds\":{";
    bool first = true;
    for (const auto& [name, n] : soundCounts) {
        if (!first) s += ",";
        first = false;
        s += Json(name) + ":" + std::to_string(n);
    }
    s += "},\"errors\":[";
    for (size_t i = 0; i < errorTexts.size(); ++i) s += (i ? "," : "") + Json(errorTexts[i]);
    s += "]";
    // Present only with --synctest. The errors array closed without a comma, so this part brings
    // its own in front.
    if (synctestFrames > 0) {
        s += ",\"synctest\":{\"frames\":" + std::to_string(synctestFrames) + ",\"ticsChecked\":" +
             std::to_string(synctestChecked) + ",\"mismatches\":[";
        for (size_t i = 0; i < synctestMismatches.size(); ++i)
            s += (i ? "," : "") + std::string("{\"tic\":") + std::to_string(synctestMismatches[i].tic) +
                 ",\"matchTicks\":" + std::to_string(synctestMismatches[i].matchTicks) + "}";
        s += "]}";
    }
    s += "}";
    std::printf("%s\n", s.c_str());
}

// The rate is steps per processor second: 2000 steps in 0.5 s give 4000. TopUpHeavyLoad runs
// inside the timed loop, so its cost is part of both times.
int RunBench(uint32_t seed) {
    SetUpHeavyLoad(seed);
    constexpr int Steps = 2000;
    // Processor time, so a busy machine does not make the world look slow.
    std::clock_t cpuStart = std::clock();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Steps; ++i) {
        TopUpHeavyLoad();
        StepWorld();
    }
    double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"benchmark\":\"100 armed computer figures, AiFireChance 1000, 1000 bullets, pub\","
                "\"steps\":%d,\"cpuSeconds\":%.3f,\"wallSeconds\":%.3f,\"stepsPerSecond\":%.0f}\n",
                Steps, cpu, wall, Steps / cpu);
    return 0;
}
}  // namespace

namespace {
// Set by the match's ended event while CarryOutEvents runs, and read by both match loops. Nothing
// sets it back, so a process plays one match.
bool matchEnded = false;

// What the runner does with the match's events: counts the sounds, keeps
// the error texts, and passes the pause of a decided match on its clock.
teventcalls RunnerEventCalls() {
    // Starts from the game's own calls, so an event not replaced below is handled as in the game.
    teventcalls c = GameEventCalls();
    c.sound = [](const std::string& name, int) { ++soundCounts[name]; };
    c.error = [](const std::string& text) { errorTexts.push_back(text); };
    // The game's flow holds a decided match's last frame for two seconds;
    // the runner's clock passes them too.
    c.decided = [](bool) { SleepMs(2000); };
    c.ended = [] { matchEnded = true; };
    return c;
}

// The synctest's memory: the match before each of the last timer events,
// and the checksum after it.
struct tsyncframe {
    tmatch before;
    uint64_t after = 0;
    size_t command = 0;  // its command in the recording
};
// Event t uses slot t modulo N + 1. With N = 3, event 5 lies in slot 1 and its window of events 3,
// 4 and 5 in slots 3, 0 and 1, so no two events of a window share a slot.
std::vector<tsyncframe> syncRing;
// Holds the live match while the reruns overwrite the world.
tmatch syncNow;
// Counts from 0, one behind the event number in RunMatchEvents, which is why mismatches are
// reported with t + 1. Only SyncAfter moves it on.
int64_t syncTic = 0;

// Has to run before the event's key presses, because the rerun feeds those presses again from the
// recorded command. The command's index is noted before it exists: with 7 commands recorded so
// far, the coming event's will be number 7.
void SyncBefore() {
    if (synctestFrames == 0) return;
    // Sized at the first event, when the option has been read. The size must stay as it is from
    // then on, since it decides which slot an event has.
    if (syncRing.empty()) syncRing.resize(size_t(synctestFrames) + 1);
    tsyncframe& f = syncRing[size_t(syncTic % int64_t(syncRing.size()))];
    MatchSaveTo(f.before);
    f.command = RecordingSoFar().commands.size();
}

// After timer event number syncTic: back to the start of the oldest one
// kept, all of them again from their commands, each checksum compared.
void SyncAfter() {
    if (synctestFrames == 0) return;
    const int64_t n = int64_t(syncRing.size());
    // Taken from the live match, before anything is loaded over it.
    syncRing[size_t(syncTic % n)].after = MatchChecksum();
    // With N = 3, event 5 goes back to event 3; event 1 would give -1 and goes back to 0 instead.
    const int64_t first = std::max<int64_t>(0, syncTic - synctestFrames + 1);
    const treplay& log = RecordingSoFar();
    MatchSaveTo(syncNow);
    // Only the oldest state is loaded. Each later event runs on from the rerun before it, so a
    // difference that needs several events to show can still come out.
    MatchLoadFrom(syncRing[size_t(first % n)].before);
    for (int64_t t = first; t <= syncTic; ++t) {
        const tsyncframe& f = syncRing[size_t(t % n)];
        // An event that added no command has nothing to run again, and its index would point past
        // the end of the list.
        if (f.command >= log.commands.size()) break;
        // Run again on the side: not recorded, nothing carried out.
        const treplaycommand& c = log.commands[f.command];
        // All commands share one array of presses and each names its slice: first press 4 and
        // count 2 mean entries 4 and 5.
        RunTicAgain(tticcmd{std::span<const uint8_t>(log.presses.data() + c.firstPress, c.pressCount), c.abort,
                            int32_t(c.steps), c.gapMs});
        ++synctestChecked;
        // The rest of the window is dropped after a difference, since later events would only
        // build on a state that is already wrong.
        if (MatchChecksum() != f.after) {
            // Later windows run over the same event again; it is told once.
            if (synctestMismatches.empty() || synctestMismatches.back().tic < t + 1)
                synctestMismatches.push_back({t + 1, MatchTicks});
            break;
        }
    }
    // Reached after a mismatch too, so the match goes on from its live state as if it had never
    // been rewound.
    MatchLoadFrom(syncNow);
    ++syncTic;
}

// A scripted key-down as the game's screen flow takes it in a match: the
// key's record, then Esc gives up after the flow's half-second pause, and
// a player's key fires.
void Press(uint16_t key, const teventcalls& calls) {
    const tinput in = KeyInput(key);
    if (in.command == tcommand::Back) {
        SleepMs(500);
        // The time is read after the pause, so the match is given up half a second later than the
        // key went down.
        AbortNow(TickCount());
    } else if (int32_t slot = FiringSlot(in)) {
        PressNow(slot);
    }
    // Carried out at once, so a match ended by this key is known before the next press of the same
    // event is tried.
    CarryOutEvents(calls);
}
}  // namespace

// Returns the number of the last event begun. Presses for event T come before its clock step:
// --press 3:SPACE lands after the second 50 ms step and before the third. An event in which a
// press ended the match is counted, though its timer did not run.
int64_t RunMatchEvents(const tsimoptions& o) {
    const teventcalls calls = RunnerEventCalls();
    int64_t limit = o.untilEnd ? MaxEvents : o.ticks;
    int64_t t = 0;
    while (t < limit && !matchEnded) {
        ++t;
        SyncBefore();
        // The whole list is looked through at every event, so presses need no sorting; those for
        // events after the end are not made.
        for (const auto& [at, key] : o.presses)
            if (at == t && !matchEnded) Press(key, calls);
        // Leaves before the clock moves, so there is no timer event, synctest check or picture for
        // this number.
        if (matchEnded) break;
        AdvanceFakeClock(50);
        TimerNow(TickCount());
        CarryOutEvents(calls);
        SettleClock(TickCount());
        // Puts the live match back before it returns, so the contact figures and the pictures
        // below see the real world and not a rerun.
        SyncAfter();
        if (contactStats) SampleContacts();
        if (SimOnFrame) SimOnFrame(t);
    }
    return t;
}

namespace {
// The replay's commands in order, each a timer event on the runner's clock.
// False when the recording goes on after its match ended: a file made by
// different rules than this game's.
bool RunReplayCommands(const treplay& r, int64_t& t) {
    const teventcalls calls = RunnerEventCalls();
    t = 0;
    for (size_t k = 0; k < r.commands.size(); ++k) {
        // Tested before each command, so a recording whose last command ends the match still fits;
        // only a further command after the end makes it fail.
        if (matchEnded) return false;
        const tticcmd cmd = ReplayCommand(r, k);
        // Giving up is not a timer event: the clock stays and the event count does not rise. It
        // also ends the run, whatever commands may follow.
        if (!cmd.abort) {
            ++t;
            AdvanceFakeClock(50);
        }
        RunTic(cmd);
        CarryOutEvents(calls);
        if (cmd.abort) break;
        if (contactStats) SampleContacts();
        if (SimOnFrame) SimOnFrame(t);
    }
    return true;
}
}  // namespace

// Returns 0 when all went well and 1 when a replay cannot be read or does not fit, or a file
// cannot be written. Wrong options end in Usage with 2.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    tsimoptions& o = SimOptions;
    ParseOptions(args, o);

    // From here time moves only as the runner moves it, so a run does not depend on the machine's
    // speed.
    UseFakeClock(1000);
    SetErrorHandler([](const std::string& text) { errorTexts.push_back(text); });
    SetPlaySoundHook([](const std::string& name, int) { ++soundCounts[name]; });
    InstallHighScoreHooks();
    // Asked before the bench test below, because --bench-frames sets that flag too and would
    // otherwise start the world's benchmark. False means the hook did nothing and the run goes on.
    if (SimRunInstead) {
        int code = 0;
        if (SimRunInstead(code)) return code;
    }
    if (o.bench) {
        // RunBench prints neither sounds nor errors, so the tallying is kept out of the timed
        // steps.
        SetErrorHandler([](const std::string&) {});
        SetPlaySoundHook([](const std::string&, int) {});
        return RunBench(o.seed);
    }

    InitRoster();
    ClearHighScores();
    if (!o.hiscore.empty()) LoadHighScores(o.hiscore);
    if (!o.replay.empty()) {
        treplay r;
        std::string why;
        if (LoadReplay(o.replay, r, why) != treplayread::ok) {
            std::fprintf(stderr, "simulate: %s\n", why.c_str());
            return 1;
        }
        if (SimBeforeMatch) SimBeforeMatch();
        BeginReplayedMatch(r);
        // The start of a match can raise events as well; they are carried out before the first
        // command.
        CarryOutEvents(RunnerEventCalls());
        int64_t events = 0;
        // A replay that does not fit still has its world printed and its high scores saved; only
        // the message and the return code differ.
        const bool fitted = RunReplayCommands(r, events);
        if (!fitted)
            std::fprintf(stderr, "simulate: %s does not fit this game's rules; the match went differently\n",
                         o.replay.c_str());
        PrintWorld(matchEnded);
        if (contactStats) PrintContacts(events);
        if (!o.hiscore.empty() && !SaveHighScores(o.hiscore)) return 1;
        return fitted ? 0 : 1;
    }
    for (size_t i = 0; i < o.players.size(); ++i) {
        PlayerDefs[o.players[i]].active = true;
        if (!o.sides.empty()) PlayerDefs[o.players[i]].side = uint8_t(o.sides[i]);
    }
    // As the mode's description screen does before the set-up.
    if (o.sides.empty() && !IsTrainingMode(o.mode) && ModeRule(o.mode).playerSide != 0)
        for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].side = ModeRule(o.mode).playerSide;
    GameMode = o.mode;
    // Room 3 is no room of its own: the match starts in room 1 with the tour flag set.
    RoomNo = o.room == 3 ? 1 : o.room;
    TourBothRooms = o.room == 3;
    if (SimBeforeMatch) SimBeforeMatch();
    // Set after the hook and right before the match begins, so random numbers drawn while pictures
    // load cannot change the match.
    RandSeed = o.seed;
    BeginMatch(TickCount());
    CarryOutEvents(RunnerEventCalls());
    int64_t events = RunMatchEvents(o);
    bool ended = matchEnded;
    PrintWorld(ended);
    if (contactStats) PrintContacts(events);
    // Saved even when the tick limit stopped the match before its end.
    if (!o.hiscore.empty() && !SaveHighScores(o.hiscore)) return 1;
    // The option only decides whether the recording is written out; SyncBefore and SyncAfter read
    // the same recording without it.
    if (!o.record.empty()) {
        std::string error;
        if (!WriteFileAtomically(o.record, ReplayBytes(RecordingSoFar()), &error)) {
            std::fprintf(stderr, "simulate: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
