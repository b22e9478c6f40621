// SPDX-License-Identifier: GPL-3.0-or-later
// UZobr, the main window's unit: the screen flow on the 50 ms timer, the
// routing of every press to the screen on show, the menu actions with their
// fades, what follows a match, and the way out.
#include "app/UZobr.h"

#include <string>

#include "app/netgame.h"
#include "app/pause.h"
#include "app/phones.h"
#include "app/refresh.h"
#include "app/saving.h"
#include "app/watch.h"
#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/scene.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"
#include "ui/help.h"
#include "ui/pause.h"
#include "ui/menupics.h"
#include "ui/netjoin.h"
#include "ui/padname.h"
#include "ui/phonecode.h"
#include "ui/results.h"
#include "ui/rooms.h"
#include "ui/settings.h"
#include "ui/setup.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/hooks.h"
#include "world/rules.h"
#include "world/session.h"

namespace {
void PresentBackPicture() {
    if (GameWindowIsOpen())
        PresentFrame(reinterpret_cast<const uint16_t*>(BackBitmap->ScanLine(0)), BackBitmap->RowStep());
}

void PaintBlack() {
    if (GameWindowIsOpen()) PaintWindowBlack();
}

// The game drives its match through the session: the clock is read here,
// and what the match asked for is carried out once it has taken its step.
void MatchBegins(bool) {
    // A training match stays this PC's own while a network game is open.
    if (NetGameOpen() && !IsTrainingMode(GameMode)) {
        NetMatchBegins();
        return;
    }
    LocalMatchBegins();
    BeginMatch(TickCount());
    CarryOutEvents(GameEventCalls());
}

void MatchTimer() {
    if (NetMatchLive()) return NetMatchTimer();
    TimerNow(TickCount());
    CarryOutEvents(GameEventCalls());
    // A decided match's pause, or an error box, is not caught up afterwards.
    SettleClock(TickCount());
}

void MatchPress(int32_t slot) {
    if (NetMatchLive()) return NetMatchPress(slot);
    PressNow(slot);
    CarryOutEvents(GameEventCalls());
}

void MatchAbort() {
    AbortNow(TickCount());
    CarryOutEvents(GameEventCalls());
}

constexpr tflowcalls RealFlowCalls{
    .present = PresentBackPicture,
    .paintBlack = PaintBlack,
    .close = RequestQuit,
    .drawMainMenu = DrawMainMenu,
    .menuKey = MenuKey,
    .drawModeIntro = DrawModeIntro,
    .drawHelp = DrawHelp,
    .helpKey = HelpKey,
    .beginSoloNameEntry = BeginSoloNameEntry,
    .nameEntryKey = NameEntryKey,
    .nameEntryChar = NameEntryChar,
    .drawNameEntry = DrawNameEntry,
    .drawPlayerSetup = DrawPlayerSetup,
    .playerSetupKey = PlayerSetupKey,
    .stepRoomCarousel = StepRoomCarousel,
    .drawRoomChoice = DrawRoomChoice,
    .roomChoiceKey = RoomChoiceKey,
    .startMatch = MatchBegins,
    .advanceMatch = MatchTimer,
    .playerFires = MatchPress,
    .abortMatch = MatchAbort,
    .drawScene = DrawScene,
    .drawStatus = DrawStatus,
    .drawDecisionBanner = DrawDecisionBanner,
    .drawResults = DrawResults,
    .drawVersusResults = DrawVersusResults,
    .rosterLeft = SaveRosterSoon,
};
}  // namespace

tflowcalls FlowCalls = RealFlowCalls;

void ResetFlowCalls() { FlowCalls = RealFlowCalls; }

namespace {
void Present() { FlowCalls.present(); }

// The results screen counts its time on screen from its first frame.
bool resultsOnScreen = false;
uint32_t resultsShownAt = 0;
tresultchoice resultsChoice = tresultchoice::Menu;

// The match last played here, for a rematch: its mode and room as chosen
// (a tour from its first room).
struct tplayed {
    bool valid = false;
    int32_t mode = 1, room = 1;
    bool tour = false;
} played;

// A decided match freezes on its last frame; the outcome goes over it
// before the freeze starts.
void AnnounceDecision(bool victory) {
    if (BackCanvas) {
        if (DrawnEveryRefresh()) {
            // The frame last shown lies between two steps; the banner goes
            // over the match as the rules decided it (a tour is in the pub
            // by now, its pictures still to come).
            static tmatch now;
            MatchSaveTo(now);
            MatchLoadFrom(MatchAtDecision());
            FlowCalls.drawScene();
            FlowCalls.drawStatus();
            MatchLoadFrom(now);
        }
        FlowCalls.drawDecisionBanner(*BackCanvas, victory);
        Present();
    }
    // Over the network the other PCs need this one meanwhile: the banner
    // stands as long, the session runs on beneath it.
    if (NetMatchLive()) return HoldNetPicture(DecisionPauseMs);
    WaitDroppingInput(DecisionPauseMs);
}

// The world is done with the match (the tour's last room included).
void ShowResults() {
    if (NetMatchLive()) return NetMatchEnded();
    Screen = ScrResults;
}

void FadeTo(int32_t menu) {
    PlaySound("MenuChange", 0);
    FadeDeadline = TickCount() + uint32_t(FadeMs);
    Screen = ScrFadeOut;
    NextMenu = menu;
}

// The fade factor: 1 when the fade starts, 0 when it is over, negative when
// the timer came late. The tick counter may wrap meanwhile.
double FadeFactor() { return double(TickDiff(FadeDeadline, TickCount())) / FadeMs; }

void TimerFadeOut() {
    double z = FadeFactor();
    if (z > 0) {
        if (!DrawnEveryRefresh()) {
            FlowCalls.drawMainMenu(*BackCanvas, z);
            Present();
        }
        return;
    }
    CurrentMenu = NextMenu;
    if (CurrentMenu == 0) {
        FlowCalls.paintBlack();
        SleepMs(QuitBlackMs);
        FlowCalls.close();
        return;
    }
    Screen = ScrFadeIn;
    // Counted from the fade-out's end, so a late timer shortens the fade-in
    // instead of stretching the whole change.
    FadeDeadline += uint32_t(FadeMs);
}

void TimerFadeIn() {
    double z = FadeFactor();
    if (z <= 0) {
        z = 0;
        Screen = ScrMainMenu;
    } else if (DrawnEveryRefresh()) {
        return;
    }
    FlowCalls.drawMainMenu(*BackCanvas, 1 - z);
    Present();
}

int ActiveSlots() {
    int n = 0;
    for (int i = 1; i <= SlotCount; ++i)
        if (PlayerDefs[i].active) ++n;
    return n;
}

bool ResultsTakeKeys() { return resultsOnScreen && TickDiff(TickCount(), resultsShownAt) >= ResultsKeyDelayMs; }

tresultchoices ResultsChoices() {
    tresultchoices c;
    c.rematch = played.valid;
    // Over the network what follows is the host's, and always together.
    c.watchAgain = CanWatchAgain() && !NetGameOpen();
    c.chosen = resultsChoice;
    return c;
}

void TimerResults() {
    const bool first = !resultsOnScreen;
    // A match played here goes home on the phones: its clips are being made.
    const bool clips = OpenPhonesForClips && !NetGameOpen() && !LastReplay().commands.empty() &&
                       (!WatchedResultsShown() || ReplayToWatch().recordedAt == LastReplay().recordedAt);
    if (first && clips) OpenPhonesForClips();
    if (first) {
        resultsOnScreen = true;
        resultsShownAt = TickCount();
        resultsChoice = played.valid ? tresultchoice::Rematch : tresultchoice::Menu;
    }
    if (IsVersusMode(GameMode)) {
        if (first) KeepResultsBackdrop(*BackBitmap);
        DrawResultsBackdrop(*BackCanvas);
        FlowCalls.drawVersusResults(*BackCanvas);
    } else {
        FlowCalls.drawResults(*BackCanvas, GameMode, RoomNo, IsCoopMode(GameMode) ? ActiveSlots() : 1);
    }
    // The choices show when a key will be taken, not while keys hammered at
    // the end of the match are still being dropped.
    if (ResultsTakeKeys() && NetResultsChoosable()) DrawResultsChoices(*BackCanvas, ResultsChoices());
    if (!NetResultsChoosable()) DrawHintLine(*BackCanvas, Tr("The host chooses what follows."));
    if (clips) DrawResultsPhoneCode(*BackCanvas);
    Present();
}

void BeginMatch() {
    ForgetPause();
    played = {true, GameMode, RoomNo, TourBothRooms};
    FlowCalls.startMatch(false);
    Screen = ScrMatch;
}

void Rematch() {
    LeaveWatchedResults();
    GameMode = played.mode;
    RoomNo = played.room;
    TourBothRooms = played.tour;
    BeginMatch();
}

void ModeIntroInput(const tinput& in) {
    if (in.command == tcommand::Back) {
        Screen = ScrMainMenu;
    } else if (IsTrainingMode(GameMode)) {
        FlowCalls.beginSoloNameEntry();
    } else {
        const int32_t side = ModeRule(GameMode).playerSide;
        if (side != 0)
            for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].side = side;
        Screen = ScrPlayerSetup;
    }
}

// The results stand for everybody: the players' keys (hammered to the end of
// a match, and by those who did not see it end) never leave them; whoever
// sits at the keyboard chooses what follows.
void ResultsInput(const tinput& in) {
    if (!ResultsTakeKeys() || !NetResultsChoosable()) return;
    tresultchoices choices = ResultsChoices();
    tresultchoice wanted;
    switch (in.command) {
    case tcommand::Back: wanted = tresultchoice::Menu; break;
    case tcommand::Confirm: wanted = choices.chosen; break;
    case tcommand::WatchAgain: wanted = tresultchoice::WatchAgain; break;
    case tcommand::Rematch: wanted = tresultchoice::Rematch; break;
    case tcommand::Left:
    case tcommand::Right: resultsChoice = NextResultChoice(choices, in.command == tcommand::Right ? 1 : -1); return;
    default: return;
    }
    if ((wanted == tresultchoice::WatchAgain && !choices.watchAgain) || (wanted == tresultchoice::Rematch && !choices.rematch))
        return;
    resultsOnScreen = false;
    switch (wanted) {
    case tresultchoice::WatchAgain: BeginWatching(ReplayToWatch()); break;
    case tresultchoice::Rematch: Rematch(); break;
    case tresultchoice::Menu:
        LeaveWatchedResults();
        Screen = ScrMainMenu;
        break;
    }
}

// Esc beside F1, slot 1's key: in the main menu it asks before the game ends.
bool quitAsked = false;

void MainMenuInput(const tinput& in) {
    MenuResult = 0;
    if (quitAsked) {
        quitAsked = false;
        if (in.command == tcommand::Back) MenuAction(5);
        return;
    }
    if (in.command == tcommand::Back && CurrentMenu == 1) {
        quitAsked = true;
        return;
    }
    FlowCalls.menuKey(in);
    if (MenuResult > 0) MenuAction(MenuResult);
}

void RoomChoiceInput(const tinput& in) {
    MenuResult = 0;
    FlowCalls.roomChoiceKey(in);
    if (MenuResult == -1) {
        Screen = ScrMainMenu;
    } else if (MenuResult == 1) {
        TourBothRooms = RoomNo == 3;
        if (TourBothRooms) RoomNo = 1;
        BeginMatch();
    }
}

void PlayerSetupInput(const tinput& in) {
    MenuResult = 0;
    if (in.command == tcommand::Phones && !ChoosingKey) {
        TogglePhones();
        return;
    }
    if (in.command == tcommand::Network && !ChoosingKey && !NetGuest()) {
        ToggleNetHost();
        return;
    }
    if (NetGameOpen())
        NetSetupKey(in);
    else
        FlowCalls.playerSetupKey(in);
    if (MenuResult == 1) {
        if (ModeRule(GameMode).beerTap) {
            // The beer tap stands only in the pub.
            RoomNo = 2;
            TourBothRooms = false;
            BeginMatch();
        } else {
            Screen = ScrRoomChoice;
        }
    } else if (MenuResult == -1) {
        Screen = ScrMainMenu;
    }
}

// Esc holds the match first: one slip beside F1 no longer ends the round
// for everybody. Esc on the held match ends it as Esc always did.
void MatchInput(const tinput& in) {
    if (NetMatchLive()) return NetMatchInput(in);
    if (MatchPaused()) {
        if (in.command == tcommand::Back) {
            RestoreHeldPicture(BackBitmap);
            ForgetPause();
            WaitDroppingInput(AbortPauseMs);
            FlowCalls.abortMatch();
        } else if (IsPauseInput(in) || (in.command == tcommand::Confirm && in.source == tsource::Keyboard)) {
            ResumeMatch();
        }
        return;
    }
    if (in.command == tcommand::Back || IsPauseInput(in)) {
        PauseMatch(BackBitmap);
    } else if (int32_t slot = FiringSlot(in)) {
        FlowCalls.playerFires(slot);
    }
}
}  // namespace

void InstallFlow() {
    ResetFlowCalls();
    MatchDecidedHook = AnnounceDecision;
    MatchEndedHook = ShowResults;
}

void ResetScreen() {
    resultsOnScreen = false;
    quitAsked = false;
    ForgetPause();
    played = {};
    Screen = ScrLoading;
}

void FormCreate(bool withTitle) {
    BackPicture = std::make_unique<TBitmap>(kScreenWidth, kScreenHeight, pf16bit);
    BackBitmap = BackPicture.get();
    BackCanvas = &BackPicture->Canvas();
    TextCanvas = BackCanvas;
    ResetScreen();
    if (withTitle) {
        const std::string file = MenuPicturePath("loading.bmp");
        auto title = std::make_unique<TBitmap>();
        std::string error;
        if (!title->LoadFromFile(file, &error))
            throw DataFileError(file, error.empty() ? file + ": cannot read the picture" : error);
        TitlePicture = std::move(title);
        // The title lies in the frame until the first key replaces it; the
        // timer only shows it again (after the window was covered, say).
        BackCanvas->Draw(0, 0, *TitlePicture);
        Present();
    }
    LoadMenus();
}

namespace {
// The screen on show, drawn (and the world moved in a match).
void TimerScreen();
}  // namespace

void GameTimerTimer() {
    if (NetGuestWaiting()) {
        DrawNetWaiting(*BackCanvas);
        Present();
    } else {
        TimerScreen();
    }
    // The local network is asked about games only while the join screen is open.
    if (Screen != ScrNetJoin) EndNetJoin();
    // A failed save is told over the screen just shown, never over a match or a fade.
    if (Screen != ScrMatch && Screen != ScrFadeOut && Screen != ScrFadeIn) ShowSaveTroubles();
}

namespace {
void TimerScreen() {
    switch (Screen) {
    case ScrLoading:
        // Nothing is drawn: the frame still holds the title.
        Present();
        break;
    case ScrMainMenu:
        FlowCalls.drawMainMenu(*BackCanvas, 1.0);
        if (quitAsked) DrawQuitQuestion(*BackCanvas);
        Present();
        break;
    case ScrFadeOut: TimerFadeOut(); break;
    case ScrFadeIn: TimerFadeIn(); break;
    case ScrHelp:
        FlowCalls.drawHelp(*BackCanvas);
        Present();
        break;
    case ScrModeIntro:
        FlowCalls.drawModeIntro();
        Present();
        break;
    case ScrNameEntry:
        FlowCalls.drawNameEntry(*BackCanvas);
        Present();
        break;
    case ScrPlayerSetup:
        FlowCalls.drawPlayerSetup(*BackCanvas, *BackBitmap);
        if (NetGameOpen()) DrawNetNote(*BackCanvas);
        Present();
        break;
    case ScrRoomChoice:
        FlowCalls.stepRoomCarousel();
        if (!DrawnEveryRefresh() || CarouselPhase == 0) {
            FlowCalls.drawRoomChoice(*BackCanvas);
            Present();
        }
        break;
    case ScrMatch:
        if (Watching()) {
            WatchTimer();
            break;
        }
        if (NetMatchLive()) {
            // The session runs on while the match is held or its banner stands.
            FlowCalls.advanceMatch();
            if (Screen != ScrMatch) break;
            if (MatchPaused()) {
                DrawPausedPicture(*BackBitmap, *BackCanvas);
                Present();
            } else if (!NetPictureHeld() && !DrawnEveryRefresh()) {
                FlowCalls.drawScene();
                FlowCalls.drawStatus();
                DrawNetNote(*BackCanvas);
                Present();
            }
            break;
        }
        if (MatchPaused()) {
            DrawPausedPicture(*BackBitmap, *BackCanvas);
            Present();
            break;
        }
        FlowCalls.advanceMatch();
        // The last frame of a match is shown even when the match just ended.
        if (!DrawnEveryRefresh() || Screen != ScrMatch) {
            FlowCalls.drawScene();
            FlowCalls.drawStatus();
            Present();
        }
        break;
    case ScrResults: TimerResults(); break;
    case ScrSettings:
        DrawSettings(*BackCanvas);
        Present();
        break;
    case ScrNetJoin:
        NetJoinPoll();
        DrawNetJoin(*BackCanvas);
        Present();
        break;
    }
}
}  // namespace

void FormInput(const tinput& from) {
    const tinput in = PadPlays(from, Screen == ScrPlayerSetup);
    // Typed characters are for the name box alone; its keys come as presses.
    if (!IsPress(in)) {
        if (Screen == ScrNameEntry) FlowCalls.nameEntryChar(in.typed);
        if (Screen == ScrSettings) SettingsChar(in.typed);
        if (Screen == ScrNetJoin) NetJoinChar(in.typed);
        return;
    }
    if (NetGuestWaiting() || NetGuestOnCarousel()) return NetWaitingInput(in);
    const bool naming = Screen == ScrNameEntry || Screen == ScrPlayerSetup;
    switch (Screen) {
    case ScrLoading: Screen = ScrMainMenu; break;
    case ScrMainMenu: MainMenuInput(in); break;
    // During a fade every press is dropped.
    case ScrFadeOut:
    case ScrFadeIn: break;
    case ScrHelp: FlowCalls.helpKey(in); break;
    case ScrModeIntro: ModeIntroInput(in); break;
    case ScrNameEntry: FlowCalls.nameEntryKey(in); break;
    case ScrPlayerSetup: PlayerSetupInput(in); break;
    case ScrRoomChoice: RoomChoiceInput(in); break;
    case ScrMatch:
        if (Watching())
            WatchInput(in);
        else
            MatchInput(in);
        break;
    case ScrResults: ResultsInput(in); break;
    case ScrSettings:
        SettingsKey(in);
        if (MenuResult == -1) Screen = ScrMainMenu;
        break;
    case ScrNetJoin:
        NetJoinKey(in);
        if (MenuResult == -1) {
            EndNetJoin();
            Screen = ScrMainMenu;
        }
        break;
    }
    // The network's line-up is shown, never saved over the PC's own.
    if (naming && Screen != ScrNameEntry && Screen != ScrPlayerSetup && !NetGameOpen()) FlowCalls.rosterLeft();
}

void MenuAction(int32_t Action) {
    switch (Action) {
    case 1: FadeTo(2); return;
    case 2: FadeTo(3); return;
    case 3: FadeTo(4); return;
    case 4:
        Screen = ScrHelp;
        HelpPage = 1;
        return;
    case 5: FadeTo(0); return;
    case SettingsItem: BeginSettings(); return;
    case NetworkItem: BeginNetJoin(); return;
    case MenuBack: FadeTo(1); return;
    default: break;
    }
    const int32_t mode = Action >= FirstModeItem ? ModeOfMenuItem(CurrentMenu, Action) : 0;
    if (mode == 0) return;
    GameMode = mode;
    PlaySound("MenuStart", 0);
    Screen = ScrModeIntro;
}

void FormCloseRequest() { FlowCalls.close(); }

void BeginNetMatchOnScreen() {
    resultsOnScreen = false;
    BeginMatch();
}

// On the results a pad's face buttons are its player's key too, so that
// hammering them does not choose for everybody; Start and Back still do.
bool PadsArePlayerKeys() { return Screen == ScrPlayerSetup || Screen == ScrMatch || Screen == ScrResults; }
