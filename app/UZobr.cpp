// UZobr, the main window's unit: the screen flow on the 50 ms timer, key
// routing, the menu actions with their fades, and the way out.
#include "app/UZobr.h"

#include <string>

#include "app/watch.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "gfx/scene.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"
#include "ui/help.h"
#include "ui/results.h"
#include "ui/rooms.h"
#include "ui/setup.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/hooks.h"
#include "world/match.h"
#include "world/rules.h"

tflowcalls FlowCalls;

void ResetFlowCalls() {
    FlowCalls.present = [] {
        if (GameWindowIsOpen())
            PresentFrame(reinterpret_cast<const uint16_t*>(BackBitmap->ScanLine(0)), BackBitmap->RowStep());
    };
    FlowCalls.paintBlack = [] {
        if (GameWindowIsOpen()) PaintWindowBlack();
    };
    FlowCalls.close = RequestQuit;
    FlowCalls.drawMainMenu = DrawMainMenu;
    FlowCalls.menuKey = MenuKey;
    FlowCalls.drawModeIntro = DrawModeIntro;
    FlowCalls.drawHelp = DrawHelp;
    FlowCalls.helpKey = HelpKey;
    FlowCalls.beginSoloNameEntry = BeginSoloNameEntry;
    FlowCalls.nameEntryKey = NameEntryKey;
    FlowCalls.nameEntryChar = NameEntryChar;
    FlowCalls.drawNameEntry = DrawNameEntry;
    FlowCalls.drawPlayerSetup = DrawPlayerSetup;
    FlowCalls.playerSetupKey = PlayerSetupKey;
    FlowCalls.stepRoomCarousel = StepRoomCarousel;
    FlowCalls.drawRoomChoice = DrawRoomChoice;
    FlowCalls.roomChoiceKey = RoomChoiceKey;
    FlowCalls.drawResults = DrawResults;
    FlowCalls.drawVersusResults = DrawVersusResults;
    FlowCalls.drawDecisionBanner = DrawDecisionBanner;
    FlowCalls.startMatch = StartMatch;
    FlowCalls.advanceMatch = AdvanceMatch;
    FlowCalls.matchKey = MatchKey;
    FlowCalls.drawScene = DrawScene;
    FlowCalls.drawStatus = DrawStatus;
}

namespace {
void Present() { FlowCalls.present(); }

// The results screen counts its time on screen from its first frame.
bool resultsOnScreen = false;
uint32_t resultsShownAt = 0;

// A decided match freezes on its last frame; the outcome goes over it
// before the freeze starts.
void AnnounceDecision(bool victory) {
    if (!BackCanvas) return;
    FlowCalls.drawDecisionBanner(*BackCanvas, victory);
    Present();
}

void FadeTo(int32_t menu) {
    PlaySound("MenuChange", 0);
    FadeDeadline = TickCount() + uint32_t(FadeMs);
    ScrMainMenu = false;
    ScrFadeOut = true;
    NextMenu = menu;
}

// The fade factor: 1 when the fade starts, 0 when it is over, negative when
// the timer came late. The tick counter may wrap meanwhile.
double FadeFactor() { return double(TickDiff(FadeDeadline, TickCount())) / FadeMs; }

void TimerFadeOut() {
    double z = FadeFactor();
    if (z > 0) {
        FlowCalls.drawMainMenu(*BackCanvas, z);
        Present();
        return;
    }
    CurrentMenu = NextMenu;
    if (CurrentMenu == 0) {
        FlowCalls.paintBlack();
        SleepMs(QuitBlackMs);
        FlowCalls.close();
        return;
    }
    ScrFadeOut = false;
    ScrFadeIn = true;
    // Counted from the fade-out's end, so a late timer shortens the fade-in
    // instead of stretching the whole change.
    FadeDeadline += uint32_t(FadeMs);
}

void TimerFadeIn() {
    double z = FadeFactor();
    if (z <= 0) {
        z = 0;
        ScrFadeIn = false;
        ScrMainMenu = true;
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

void LeaveModeIntro(uint16_t Key) {
    ScrModeIntro = false;
    if (Key == VK_ESCAPE) {
        ScrMainMenu = true;
    } else if (IsTrainingMode(GameMode)) {
        FlowCalls.beginSoloNameEntry();
    } else {
        const int32_t side = ModeRule(GameMode).playerSide;
        if (side != 0)
            for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].side = side;
        ScrPlayerSetup = true;
    }
}

void BeginMatch() {
    FlowCalls.startMatch(false);
    ScrMatch = true;
}
}  // namespace

void InstallFlow() {
    ResetFlowCalls();
    MatchDecidedHook = AnnounceDecision;
}

void ResetScreenFlags() {
    resultsOnScreen = false;
    ScrLoading = true;
    ScrMainMenu = ScrFadeOut = ScrFadeIn = ScrHelp = ScrModeIntro = false;
    ScrNameEntry = ScrPlayerSetup = ScrRoomChoice = ScrMatch = ScrResults = false;
}

int ScreenFlagCount() {
    return int(ScrLoading) + ScrMainMenu + ScrFadeOut + ScrFadeIn + ScrHelp + ScrModeIntro + ScrNameEntry +
           ScrPlayerSetup + ScrRoomChoice + ScrMatch + ScrResults;
}

void FormCreate(bool withTitle) {
    BackPicture = std::make_unique<TBitmap>(kScreenWidth, kScreenHeight, pf16bit);
    BackBitmap = BackPicture.get();
    BackCanvas = &BackPicture->Canvas();
    TextCanvas = BackCanvas;
    ResetScreenFlags();
    if (withTitle) {
        const std::string file = DataPath("Menu/loading.bmp");
        auto title = std::make_unique<TBitmap>();
        std::string error;
        if (!title->LoadFromFile(file, &error))
            throw DataFileError(error.empty() ? file + ": cannot read the picture" : error);
        TitlePicture = std::move(title);
        // The title lies in the frame until the first key replaces it; the
        // timer only shows it again (after the window was covered, say).
        BackCanvas->Draw(0, 0, *TitlePicture);
        Present();
    }
    LoadMenus();
}

void GameTimerTimer() {
    if (ScrLoading) {
        // Nothing is drawn: the frame still holds the title.
        Present();
    } else if (ScrResults) {
        if (IsVersusMode(GameMode))
            FlowCalls.drawVersusResults(*BackCanvas);
        else
            FlowCalls.drawResults(*BackCanvas, GameMode, RoomNo, IsCoopMode(GameMode) ? ActiveSlots() : 1);
        DrawWatchAgainHint(*BackCanvas);
        Present();
        if (!resultsOnScreen) {
            resultsOnScreen = true;
            resultsShownAt = TickCount();
        }
    } else if (ScrModeIntro) {
        FlowCalls.drawModeIntro();
        Present();
    } else if (ScrHelp) {
        FlowCalls.drawHelp(*BackCanvas);
        Present();
    } else if (ScrRoomChoice) {
        FlowCalls.stepRoomCarousel();
        FlowCalls.drawRoomChoice(*BackCanvas);
        Present();
    } else if (ScrNameEntry) {
        FlowCalls.drawNameEntry(*BackCanvas);
        Present();
    } else if (ScrMainMenu) {
        FlowCalls.drawMainMenu(*BackCanvas, 1.0);
        Present();
    } else if (ScrPlayerSetup) {
        FlowCalls.drawPlayerSetup(*BackCanvas, *BackBitmap);
        Present();
    } else if (ScrFadeOut) {
        TimerFadeOut();
    } else if (ScrFadeIn) {
        TimerFadeIn();
    } else if (ScrMatch && Watching()) {
        WatchTimer();
    } else if (ScrMatch) {
        FlowCalls.advanceMatch();
        // The last frame of a match is shown even when the match just ended.
        FlowCalls.drawScene();
        FlowCalls.drawStatus();
        Present();
    }
}

void FormKeyDown(uint16_t Key) {
    if (ScrLoading) {
        ScrLoading = false;
        ScrMainMenu = true;
    } else if (ScrResults) {
        if (resultsOnScreen && TickDiff(TickCount(), resultsShownAt) >= ResultsKeyDelayMs) {
            resultsOnScreen = false;
            if (Key == WatchAgainKey && !ReplayToWatch().events.empty()) {
                BeginWatching(ReplayToWatch());
            } else {
                LeaveWatchedResults();
                ScrResults = false;
                ScrMainMenu = true;
            }
        }
    } else if (ScrHelp) {
        FlowCalls.helpKey(Key);
    } else if (ScrModeIntro) {
        LeaveModeIntro(Key);
    } else if (ScrMainMenu) {
        MenuResult = 0;
        FlowCalls.menuKey(Key);
        if (MenuResult > 0) MenuAction(MenuResult);
    } else if (ScrNameEntry) {
        FlowCalls.nameEntryKey(Key);
    } else if (ScrRoomChoice) {
        MenuResult = 0;
        FlowCalls.roomChoiceKey(Key);
        if (MenuResult == -1) {
            ScrRoomChoice = false;
            ScrMainMenu = true;
        } else if (MenuResult == 1) {
            ScrRoomChoice = false;
            TourBothRooms = RoomNo == 3;
            if (TourBothRooms) RoomNo = 1;
            BeginMatch();
        }
    } else if (ScrPlayerSetup) {
        MenuResult = 0;
        FlowCalls.playerSetupKey(Key);
        if (MenuResult == 1) {
            ScrPlayerSetup = false;
            if (ModeRule(GameMode).beerTap) {
                // The beer tap stands only in the pub.
                RoomNo = 2;
                TourBothRooms = false;
                BeginMatch();
            } else {
                ScrRoomChoice = true;
            }
        } else if (MenuResult == -1) {
            ScrPlayerSetup = false;
            ScrMainMenu = true;
        }
    } else if (ScrMatch && Watching()) {
        WatchKey(Key);
    } else if (ScrMatch) {
        FlowCalls.matchKey(Key);
    }
    // During a fade every key is dropped.
}

void FormKeyPress(uint8_t Ch) {
    if (ScrNameEntry) FlowCalls.nameEntryChar(Ch);
}

void MenuAction(int32_t Action) {
    switch (Action) {
    case 1: FadeTo(2); return;
    case 2: FadeTo(3); return;
    case 3: FadeTo(4); return;
    case 4:
        ScrHelp = true;
        ScrMainMenu = false;
        HelpPage = 1;
        return;
    case 5: FadeTo(0); return;
    case 20: FadeTo(1); return;
    case 10: GameMode = 1; break;
    case 11: GameMode = 2; break;
    case 12: GameMode = CurrentMenu == 3 ? 11 : 3; break;
    case 13: GameMode = CurrentMenu == 3 ? 12 : 4; break;
    case 14: GameMode = CurrentMenu == 3 ? 13 : 5; break;
    case 15: GameMode = 6; break;
    case 16: GameMode = 7; break;
    case 17: GameMode = 8; break;
    case 18: GameMode = 9; break;
    case 19: GameMode = 10; break;
    default: return;
    }
    PlaySound("MenuStart", 0);
    ScrMainMenu = false;
    ScrModeIntro = true;
}

void FormCloseRequest() { FlowCalls.close(); }

bool PadsArePlayerKeys() { return ScrPlayerSetup || ScrMatch; }
