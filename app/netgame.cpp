// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/netgame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/UZobr.h"
#include "app/pause.h"
#include "content/controls.h"
#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "content/settings.h"
#include "net/joincode.h"
#include "net/netgame.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/errorbox.h"
#include "platform/netaddr.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "ui/netjoin.h"
#include "ui/rooms.h"
#include "ui/setup.h"
#include "ui/text.h"
#include "world/match.h"
#include "world/session.h"
#include "world/rules.h"
#include "gfx/between.h"
#include "platform/window.h"

namespace {
// Never destroyed: the program may end from a handler (the X server gone)
// while the network game is open, and its connections are let go with it.
tnetgame& Net = *new tnetgame;

// The PC's own line-up, put aside while the network's is shown.
OneBased<tplayerdef, SlotCount> ownRoster;
std::string ownSolo;
bool rosterAside = false;
// The side each of this PC's keys plays on (P on the set-up changes it).
OneBased<uint8_t, SlotCount> ownSide;
// This PC's key pressed last on the set-up: its slot is the one framed, and P changes its side.
int lastKey = 0;

std::string joinAddress;
uint16_t joinPort = 0;
bool joinedFromCommandLine = false;

// The host's clock at the edge of the match, as MatchTimer's is locally.
tstepclock netEdge;
uint32_t lastTickAt = 0;
bool abortDue = false;
// The decision's banner stands this long while the session runs on.
bool pictureHeld = false;
uint32_t heldUntil = 0;
bool resultsDue = false;
// The set-up of the match being played, as its recording began.
treplay header;
bool replayKept = false;
std::optional<tstart> startDue;

// The match on show is the network's (not a training match played here meanwhile).
bool netMatchShown = false;

std::string recentNote;
uint32_t recentNoteAt = 0;
constexpr uint32_t NoteShownMs = 8000;

std::string PcName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "PC";
    std::string s;
    for (const char* p = name; *p && s.size() < MaxPcNameBytes; ++p)
        if (*p > ' ' && *p < 127 && *p != '+') s += *p;
    return s.empty() ? "PC" : s;
}

// The data files the match reads (rooms, figures, their pictures): a PC
// with other ones would play another match.
uint64_t DataFilesHash() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* folder : {"Gmx", "Graphics"}) {
        const fs::path root = fs::path(DataDir()) / folder;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    uint64_t h = 0xCBF29CE484222325u;
    auto feed = [&h](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 0x100000001B3u;
    };
    std::vector<char> buffer(1 << 16);
    for (const fs::path& f : files) {
        const std::string name = f.lexically_relative(DataDir()).generic_string();
        feed(name.c_str(), name.size() + 1);
        std::ifstream in(f, std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
            feed(buffer.data(), size_t(in.gcount()));
    }
    return h;
}

tnetself Self() {
    tnetself s;
    s.version = GameVersion();
    s.dataHash = DataFilesHash();
    s.pcName = PcName();
    return s;
}

// The network's line-up in the roster, where the screens find it.
void ShowLineup() {
    const tlineup& l = Net.Lineup();
    for (int i = 1; i <= SlotCount; ++i) {
        const tlineslot& slot = l.slots[size_t(i - 1)];
        PlayerDefs[i] = {slot.active, slot.active ? slot.name : DefaultSlotName(i), slot.side, PlayerColours[i]};
    }
}

void PutRosterAside() {
    if (rosterAside) return;
    ownRoster = PlayerDefs;
    ownSolo = SoloName;
    for (int i = 1; i <= SlotCount; ++i) ownSide[i] = PlayerDefs[i].side;
    rosterAside = true;
}

void BringRosterBack() {
    if (!rosterAside) return;
    PlayerDefs = ownRoster;
    SoloName = ownSolo;
    rosterAside = false;
}

void Tell(const std::string& text) {
    recentNote = text;
    recentNoteAt = TickCount();
}

std::string RefusalText(const trefuse& r) {
    switch (r.reason) {
    case trefusal::wrongCode: return Tr("The host did not take the code. Check it and try again.");
    case trefusal::version:
        return Fill(Tr("The host plays another version of the game ({version}); both PCs need the same one."),
                    {{"version", r.hostVersion}});
    case trefusal::data: return Tr("The host's data files are not the same as this PC's; both PCs need the same ones.");
    case trefusal::full: return Tr("The network game is full.");
    case trefusal::tooManyTries: return Tr("Too many wrong codes from this PC: the host takes none for a while.");
    case trefusal::matchRunning: return Tr("A match is being played; try again when it is over.");
    }
    return Tr("The host did not take the code. Check it and try again.");
}

// A guest is out of the network game: the box says why, the menu follows;
// standard error says it in a word for whoever reads the log.
void GuestOut(const char* said, const std::string& why) {
    std::fprintf(stderr, "hlidka: out of the network game: %s\n", said);
    CloseNetGame();
    // Refused from the join screen, the player stays there to mend what he typed.
    if (Screen != ScrNetJoin) Screen = ScrMainMenu;
    ShowError(why);
}

// The match as played so far, as this PC's replay: its set-up and the
// settled commands, the same on every PC.
treplay NetReplay() {
    treplay r = header;
    for (const tnetcmd& c : Net.SettledLog()) {
        treplaycommand rc;
        rc.gapMs = kTimerIntervalMs;
        rc.firstPress = uint32_t(r.presses.size());
        rc.pressCount = uint32_t(c.count);
        rc.steps = c.abort ? 0 : uint32_t(std::max(c.steps, 0));
        rc.abort = c.abort;
        r.presses.insert(r.presses.end(), c.presses.begin(), c.presses.begin() + c.count);
        r.commands.push_back(rc);
    }
    return r;
}

void KeepNetReplay() {
    if (replayKept || Net.SettledLog().empty()) return;
    replayKept = true;
    if (ReplayRecordedHook) ReplayRecordedHook(NetReplay());
}

void Desynced(int32_t tic) {
    KeepNetReplay();
    std::fprintf(stderr, "hlidka: the network match went apart from the host's at timer event %d\n", tic);
    const std::string folder = OwnFilePath("replays");
    if (NetHosting()) Screen = ScrPlayerSetup;
    else Screen = ScrMainMenu;
    ForgetPause();
    pictureHeld = false;
    ShowError(Fill(Tr("This PC's match went apart from the host's at step {step}, so it ended. "
                      "Every PC keeps its replay of it in {folder}."),
                   {{"step", std::to_string(tic)}, {"folder", folder}}));
}

// The screen the host shows, for the others.
tview HostView() {
    tview v;
    v.mode = uint8_t(std::clamp<int32_t>(GameMode, 1, 13));
    v.room = uint8_t(TourBothRooms ? 3 : std::clamp<int32_t>(RoomNo, 1, 2));
    switch (Screen) {
    case ScrPlayerSetup:
    case ScrNameEntry: v.screen = tnetscreen::setup; break;
    case ScrRoomChoice:
        v.screen = tnetscreen::carousel;
        // The room in front, so the others' carousels turn with this one.
        if (GameMode >= 1 && GameMode <= ModeCount && RoomListCount[GameMode] > 0)
            v.room = uint8_t(std::clamp<int32_t>(RoomList[GameMode][RoomShown[GameMode]], 1, 3));
        break;
    case ScrMatch: v.screen = NetMatchLive() ? tnetscreen::match : tnetscreen::menus; break;
    case ScrResults: v.screen = NetMatchLive() ? tnetscreen::results : tnetscreen::menus; break;
    default: v.screen = tnetscreen::menus; break;
    }
    v.paused = v.screen == tnetscreen::match && MatchPaused();
    return v;
}

// A guest's carousel turns, a room at a time, until the host's room is in
// front; a turn under way is left to end first.
void TurnCarouselTowards(int32_t room) {
    if (CarouselPhase != 0 || GameMode < 1 || GameMode > ModeCount) return;
    const int32_t n = RoomListCount[GameMode];
    if (n <= 1 || RoomList[GameMode][RoomShown[GameMode]] == room) return;
    const int32_t shown = RoomShown[GameMode], previous = shown == 1 ? n : shown - 1;
    tinput turn;
    turn.command = RoomList[GameMode][previous] == room ? tcommand::Left : tcommand::Right;
    RoomChoiceKey(turn);
}

// A guest's screens after the host's.
void FollowHost() {
    const tview& v = Net.View();
    const bool inMatch = Screen == ScrMatch || Screen == ScrResults;
    switch (v.screen) {
    case tnetscreen::setup:
        if (Screen != ScrPlayerSetup) {
            GameMode = v.mode;
            Screen = ScrPlayerSetup;
            ForgetPause();
            pictureHeld = false;
        }
        break;
    case tnetscreen::carousel:
        if (Screen != ScrRoomChoice) {
            ForgetPause();
            pictureHeld = false;
            GameMode = v.mode;
            Screen = ScrRoomChoice;
        }
        TurnCarouselTowards(v.room);
        break;
    case tnetscreen::menus:
        if (inMatch || Screen == ScrPlayerSetup || Screen == ScrRoomChoice) {
            ForgetPause();
            pictureHeld = false;
            Screen = ScrMainMenu;
        }
        break;
    case tnetscreen::match:
        if (Screen == ScrMatch && NetMatchLive()) {
            if (v.paused && !MatchPaused()) PauseMatch(BackBitmap);
            if (!v.paused && MatchPaused()) ResumeMatch();
        }
        break;
    case tnetscreen::results: break;
    }
}

// The running match came whole to this PC, which watches it: the match on
// the screen, the line-up's names on its panel.
void WatchOnScreen() {
    ForgetPause();
    ShowLineup();
    Net.Watch(GameEventCalls());
    if (!Net.InMatch()) return;
    BeginNetMatchOnScreen();
    std::fprintf(stderr, "hlidka: watching the match being played from its timer event %d\n", Net.Watcher()->FromTic());
    Tell(Tr("You are watching the match being played; you play in the next one. ESC leaves."));
}

void TakeNotes() {
    for (const tnetnote& n : Net.TakeNotes()) {
        switch (n.kind) {
        case tnetnote::tkind::welcomed:
            std::fprintf(stderr, "hlidka: joined the network game at %s:%u as PC %d\n", joinAddress.c_str(), joinPort,
                         Net.Self() + 1);
            break;
        case tnetnote::tkind::refused: {
            static const char* const words[] = {"", "wrong code", "another version", "other data files", "full",
                                                "too many tries", "a match is running"};
            const std::string said = std::string("refused: ") + words[size_t(n.refusal.reason) % std::size(words)];
            GuestOut(said.c_str(), RefusalText(n.refusal));
            return;
        }
        case tnetnote::tkind::unreachable:
            GuestOut("no answer", Fill(Tr("No network game answers at {address}."),
                          {{"address", joinAddress + ":" + std::to_string(joinPort)}}));
            return;
        case tnetnote::tkind::hostGone: GuestOut("the host is gone", Tr("The host of the network game is gone.")); return;
        case tnetnote::tkind::pcLeft:
            std::fprintf(stderr, "hlidka: PC %d left the network game\n", n.peer + 1);
            Tell(n.names.empty() ? Fill(Tr("PC {pc} left the network game."), {{"pc", std::to_string(n.peer + 1)}})
                                 : Fill(Tr("PC {pc} left the network game ({names})."),
                                        {{"names", ToUtf8(n.names)}, {"pc", std::to_string(n.peer + 1)}}));
            break;
        case tnetnote::tkind::lineup: break;
        case tnetnote::tkind::view: break;
        case tnetnote::tkind::matchStarts:
            startDue = n.start;
            BeginNetMatchOnScreen();
            break;
        case tnetnote::tkind::pauseAsked:
            if (Screen == ScrMatch && NetMatchLive()) {
                if (n.hold && !MatchPaused()) PauseMatch(BackBitmap);
                if (!n.hold && MatchPaused()) ResumeMatch();
            }
            break;
        case tnetnote::tkind::desync: Desynced(n.tic); return;
        case tnetnote::tkind::watchStarts: WatchOnScreen(); break;
        case tnetnote::tkind::watchBroken:
            GuestOut(("could not follow the match: " + n.names).c_str(),
                     Tr("This PC could not follow the match being played, so it left the network game."));
            return;
        }
        if (!Net.Open()) return;
    }
}

// Every PC sets its match up the same way from the line-up and the start.
void SetUpFrom(const tlineup& l, const tstart& s) {
    const uint32_t now = TickCount();
    SetUpNetMatch(l, s, now);
    header = RecordingSoFar();
    header.commands.clear();
    header.presses.clear();
    replayKept = false;
    // The room's pictures and the figures' colours for the screen.
    CarryOutEvents(GameEventCalls());
    Net.BeginSession(GameEventCalls());
    netMatchShown = true;
    netEdge = tstepclock{now, false};
    lastTickAt = now;
    abortDue = false;
    pictureHeld = false;
    resultsDue = false;
}
}  // namespace

bool NetGameOpen() { return Net.Open(); }
bool NetHosting() { return Net.Hosting(); }
bool NetGuest() { return Net.Open() && !Net.Hosting(); }
bool NetMatchLive() { return netMatchShown && Net.InMatch() && (Screen == ScrMatch || Screen == ScrResults); }

void LocalMatchBegins() { netMatchShown = false; }

bool StartNetHost(bool printLine, bool box) {
    if (Net.Open()) return true;
    const char* chosen = std::getenv("HLIDKA_NET_HOST");
    const std::string listenOn = chosen && *chosen ? chosen : "0.0.0.0";
    std::string error;
    if (!Net.Host(listenOn, NetDefaultPort, 8, Self(), error)) {
        std::fprintf(stderr, "hlidka: the network game cannot be opened: %s\n", error.c_str());
        if (box) ShowError(Fill(Tr("The network game cannot be opened: {reason}"), {{"reason", error}}));
        return false;
    }
    PutRosterAside();
    lastKey = 0;
    // The players switched on here play in the network game from the start.
    for (int i = 1; i <= SlotCount; ++i)
        if (ownRoster[i].active) Net.Claim(uint8_t(i), true, ownSide[i], ownRoster[i].name);
    ShowLineup();
    recentNote.clear();
    if (printLine) {
        std::printf("%s\n", NetJoinLine().c_str());
        std::fflush(stdout);
    }
    std::fprintf(stderr, "hlidka: network game open: %s\n", NetJoinLine().c_str());
    return true;
}

void ToggleNetHost() {
    if (Net.Open()) CloseNetGame();
    else StartNetHost(false, true);
}

void StartNetJoin(const std::string& address, uint16_t port, const std::string& code) {
    CloseNetGame();
    joinAddress = address;
    joinPort = port ? port : NetDefaultPort;
    std::string error;
    if (!Net.Join(address, joinPort, code, Self(), error)) {
        std::fprintf(stderr, "hlidka: cannot join %s:%u: %s\n", address.c_str(), joinPort, error.c_str());
        ShowError(Fill(Tr("No network game answers at {address}."), {{"address", address + ":" + std::to_string(joinPort)}}));
        return;
    }
    PutRosterAside();
    for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].active = false;
    lastKey = 0;
    recentNote.clear();
}

void CloseNetGame() {
    const bool wasOpen = Net.Open();
    Net.Close();
    netMatchShown = false;
    startDue.reset();
    pictureHeld = false;
    joinedFromCommandLine = false;
    if (wasOpen && (Screen == ScrMatch || Screen == ScrResults)) {
        ForgetPause();
        Screen = ScrMainMenu;
    }
    BringRosterBack();
    // A network match may have played the host's colours.
    UsePlayerColours(EffectiveSettings().colourBlind);
}

std::string NetJoinProgressText() {
    if (!Net.Open() || Net.Hosting()) return {};
    if (!Net.Welcomed())
        return Fill(Tr("Joining the network game at {address}..."), {{"address", joinAddress + ":" + std::to_string(joinPort)}});
    return Tr("Joined: waiting for the host.");
}

std::string NetJoinLine() {
    if (!Net.Hosting()) return {};
    const char* chosen = std::getenv("HLIDKA_NET_HOST");
    std::string address = chosen && *chosen ? std::string(chosen) : LocalNetworkAddress("HLIDKA_NET_HOST", "");
    if (address == "0.0.0.0") address = LocalNetworkAddress("", "");
    std::string code = Net.Code();
    std::replace(code.begin(), code.end(), ' ', '-');
    return "hlidka --join " + address + ":" + std::to_string(Net.Port()) + " " + code;
}

void ServeNet(bool timer) {
    if (!Net.Open()) {
        if (!NetJoinAtStartAddress.empty()) {
            const std::string address = NetJoinAtStartAddress;
            NetJoinAtStartAddress.clear();
            StartNetJoin(address, NetJoinAtStartPort, NetJoinAtStartCode);
            joinedFromCommandLine = Net.Open();
        }
        return;
    }
    const uint32_t now = TickCount();
    Net.Pump(now);
    TakeNotes();
    if (!Net.Open()) return;
    if (Net.Hosting()) {
        if (Screen == ScrPlayerSetup || Screen == ScrNameEntry || Screen == ScrRoomChoice)
            Net.SetMode(uint8_t(std::clamp<int32_t>(GameMode, 1, 13)), uint8_t(TourBothRooms ? 3 : std::clamp<int32_t>(RoomNo, 1, 2)));
        Net.ShowView(HostView());
    } else if (Net.Welcomed()) {
        // Let in: the join screen has done its part.
        if (Screen == ScrNetJoin) Screen = ScrMainMenu;
        FollowHost();
    }
    // The line-up on the screens, outside a match (whose line-up is fixed).
    if (!NetMatchLive()) ShowLineup();
    if (Screen == ScrPlayerSetup) SetupSlot = lastKey ? Net.SlotOfKey(uint8_t(lastKey)) : 0;
    // A match ended here keeps sending what the others still lack.
    if (timer && Net.InMatch() && Net.EndedAt() != 0) Net.Tick(now, 0, false);
    if (!recentNote.empty() && TickDiff(now, recentNoteAt) > int32_t(NoteShownMs)) recentNote.clear();
}

bool NetGuestWaiting() {
    if (!NetGuest()) return false;
    if (!Net.Welcomed()) return joinedFromCommandLine || Screen == ScrMainMenu;
    return Screen != ScrPlayerSetup && Screen != ScrMatch && Screen != ScrResults && Screen != ScrRoomChoice;
}

bool NetGuestOnCarousel() { return NetGuest() && Net.Welcomed() && Screen == ScrRoomChoice; }

std::string NetCarouselHint() { return NetGuestOnCarousel() ? Tr("The host is choosing the room.") : std::string(); }

void DrawNetWaiting(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    TextCanvas = &canvas;
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    DrawTextBox(Tr("Network game"), 48, 50, 60, 700, 80, 24, 2, 2, shadow, text);
    std::string say;
    if (!Net.Welcomed()) {
        say = NetJoinProgressText();
    } else {
        switch (Net.View().screen) {
        case tnetscreen::carousel: say = Tr("The host is choosing the room."); break;
        case tnetscreen::match:
        case tnetscreen::results: say = Tr("A match is being played; you play in the next one."); break;
        default: say = Tr("Waiting for the host to choose the mode."); break;
        }
    }
    DrawTextBox(say, 30, 50, 200, 700, 160, 16, 2, 2, shadow, text);
    DrawHintLine(canvas, Tr("ESC - leave the network game"));
}

void NetWaitingInput(const tinput& in) {
    if (in.command != tcommand::Back) return;
    CloseNetGame();
    Screen = ScrMainMenu;
}

void NetSetupKey(const tinput& in) {
    MenuResult = 0;
    if (in.slot >= 1 && in.slot <= SlotCount) {
        const uint8_t key = uint8_t(in.slot);
        SlotPressedFrom[in.slot] = in;
        const bool holds = Net.SlotOfKey(key) != 0;
        Net.Claim(key, !holds, ownSide[in.slot], ownRoster[in.slot].name);
        lastKey = holds ? 0 : in.slot;
        return;
    }
    switch (in.command) {
    case tcommand::Confirm:
        if (Net.Hosting() && SetupProblem().empty()) MenuResult = 1;
        break;
    case tcommand::Back:
        if (Net.Hosting()) {
            MenuResult = -1;
        } else {
            CloseNetGame();
            MenuResult = -1;
        }
        break;
    case tcommand::ChangeSide:
        // The side of this PC's player who pressed his key last.
        if (lastKey >= 1 && lastKey <= SlotCount && IsVersusMode(GameMode) && Net.SlotOfKey(uint8_t(lastKey))) {
            ownSide[lastKey] = uint8_t(3 - ownSide[lastKey]);
            Net.Claim(uint8_t(lastKey), true, ownSide[lastKey], ownRoster[lastKey].name);
        }
        break;
    default: break;
    }
}

std::string NetSetupLines() {
    if (!Net.Open()) return {};
    if (Net.Hosting()) {
        std::string line = NetJoinLine();
        const size_t at = line.find(' ', 14);
        const std::string address = line.substr(14, at - 14);
        return Fill(Tr("Network game: friends join at {address} with the code {code}."),
                    {{"address", address}, {"code", Net.Code()}});
    }
    return Fill(Tr("Network game at {address}: the host chooses the mode and the room."),
                {{"address", joinAddress + ":" + std::to_string(joinPort)}});
}

std::string NetSlotFrom(int slot) {
    if (!Net.Open() || slot < 1 || slot > SlotCount) return {};
    const tlineslot& s = Net.Lineup().slots[size_t(slot - 1)];
    if (!s.active) return {};
    if (int(s.peer) == Net.Self()) return Tr("this PC");
    return s.peer == 0 ? Tr("host") : Fill(Tr("PC {pc}"), {{"pc", std::to_string(s.peer + 1)}});
}

std::string NetPanelKeyLine(int32_t slot) {
    if (!NetMatchLive() || slot < 1 || slot > SlotCount) return {};
    const tlineslot& s = Net.Lineup().slots[size_t(slot - 1)];
    if (int(s.peer) != Net.Self()) return NetSlotFrom(slot);
    const int key = NetSlotLocalKey(slot);
    return key ? KeyLines(SlotKey(key))[1] : std::string();
}

int NetSlotLocalKey(int slot) {
    for (int key = 1; key <= SlotCount && Net.Open(); ++key)
        if (Net.SlotOfKey(uint8_t(key)) == slot) return key;
    return 0;
}

void DrawNetNote(TCanvas& canvas) {
    if (recentNote.empty()) return;
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    canvas.Font.Size = 12;
    const int width = canvas.TextWidth(recentNote);
    DrawShadowText(std::max(4, (800 - width) / 2), 4, recentNote, 12, 1, 1, clBlack, RGBHex(0xFFC080));
}

std::string NetRecentNote() { return recentNote; }

void NetMatchBegins() {
    if (Net.Watcher()) {
        // The match came from the host as it stands; this PC only shows it.
        lastTickAt = TickCount();
        abortDue = false;
        pictureHeld = false;
        resultsDue = false;
        replayKept = true;  // it has no start of its own to replay from
        netMatchShown = true;
    } else if (Net.Hosting()) {
        const uint8_t room = uint8_t(TourBothRooms ? 3 : std::clamp<int32_t>(RoomNo, 1, 2));
        const tstart s = Net.StartMatch(uint32_t(Random(1 << 30)), uint8_t(GameMode), room);
        SetUpFrom(Net.Lineup(), s);
    } else if (startDue) {
        SetUpFrom(Net.Lineup(), *startDue);
        startDue.reset();
    }
}

void NetMatchTimer() {
    const uint32_t now = TickCount();
    int32_t steps = 1;
    bool abort = false;
    if (Net.Hosting()) {
        steps = MatchPaused() || pictureHeld ? 0 : netEdge.StepsAt(now);
        netEdge.last = now;
        netEdge.started = true;
        abort = abortDue;
        abortDue = false;
    }
    Net.Tick(now, steps, abort);
    lastTickAt = now;
    TakeNotes();
    if (pictureHeld && TickDiff(now, heldUntil) >= 0) {
        pictureHeld = false;
        if (resultsDue) {
            resultsDue = false;
            Screen = ScrResults;
        }
    }
}

void NetMatchPress(int32_t slot) {
    if (slot >= 1 && slot <= SlotCount && !pictureHeld) Net.Press(uint8_t(slot));
}

void NetMatchInput(const tinput& in) {
    // A watcher's keys fire nothing; Esc takes it out of the network game.
    if (Net.Watcher()) {
        if (in.command == tcommand::Back) {
            CloseNetGame();
            Screen = ScrMainMenu;
        }
        return;
    }
    const bool pauseKey = IsPauseInput(in);
    if (MatchPaused()) {
        const bool goOn = pauseKey || (in.command == tcommand::Confirm && in.source == tsource::Keyboard);
        if (Net.Hosting()) {
            if (in.command == tcommand::Back) {
                // Esc on the held match ends it for every PC.
                RestoreHeldPicture(BackBitmap);
                ForgetPause();
                abortDue = true;
            } else if (goOn) {
                ResumeMatch();
            }
        } else if (in.command == tcommand::Back) {
            // A guest's second Esc takes his PC out of the network game; the
            // others play on, his figures no longer firing.
            CloseNetGame();
            Screen = ScrMainMenu;
        } else if (goOn) {
            Net.AskPause(false);
        }
        return;
    }
    if (in.command == tcommand::Back || pauseKey) {
        if (Net.Hosting()) PauseMatch(BackBitmap);
        else Net.AskPause(true);
    } else if (pictureHeld) {
        return;
    } else if (int32_t slot = FiringSlot(in)) {
        NetMatchPress(slot);
    }
}

void NetBeforePicture() { Net.Reconcile(); }

double NetStepFraction(uint32_t now) {
    if (MatchOver || Match.ended) return 0;
    return std::clamp(double(TickDiff(now, lastTickAt)) / StepIntervalMs, 0.0, 1.0);
}

void HoldNetPicture(uint32_t ms) {
    pictureHeld = true;
    heldUntil = TickCount() + ms;
}

bool NetPictureHeld() { return pictureHeld; }

void NetMatchEnded() {
    // A match ended while held (the host's Esc) leaves the picture it was
    // held on under its results, not the pause's panel.
    if (MatchPaused()) {
        RestoreHeldPicture(BackBitmap);
        ForgetPause();
    }
    Net.MarkEnded();
    Net.StopMatch();
    KeepNetReplay();
    if (pictureHeld) resultsDue = true;
    else Screen = ScrResults;
}

bool NetResultsChoosable() { return !NetGuest(); }
