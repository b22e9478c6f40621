// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cstdio>
#include <exception>
#include <string>

#include "Draw/UPic.h"
#include "app/UZobr.h"
#include "app/boxtexts.h"
#include "app/phones.h"
#include "app/refresh.h"
#include "app/clips.h"
#include "app/netgame.h"
#include "phones/server.h"
#include "app/replays.h"
#include "app/saving.h"
#include "app/settings.h"
#include "app/watch.h"
#include "content/lang.h"
#include "content/controls.h"
#include "content/roster.h"
#include "gfx/scene.h"
#include "platform/errorbox.h"
#include "platform/filejobs.h"
#include "platform/gamepad.h"
#include "platform/paths.h"
#include "platform/quitsignal.h"
#include "platform/random.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "ui/UHiScore.h"
#include "ui/msgbox.h"
#include "ui/netjoin.h"
#include "ui/setup.h"
#include "ui/rooms.h"
#include "ui/status.h"
#include "world/session.h"

namespace {
// The game cannot go on: the precise English line on standard error for a
// bug report, the player's own words in a box, then the game ends without
// touching his own files.
int Failed(const std::string& line, const std::string& boxText) {
    std::fprintf(stderr, "hlidka: %s\n", line.c_str());
    std::fflush(stderr);
    ShowMessageOverWindow("Vrávoravá hlídka", boxText);
    return 1;
}
int StartFailed(const DataFileError& e) { return Failed(e.what(), DataFileBoxText(e)); }
}  // namespace

void InstallMessagePainter() {
    // For an error box when the system's cannot show: drawn over the game's
    // own picture (black before there is one), with its own text drawing.
    SetMessagePainter([](const std::string& title, const std::string& text) {
        return MessageBoxFrame(BackBitmap, title, text);
    });
}

int RunGame(const std::string& replayFile) {
    // First of all, so that no signal finds the game without its way out.
    CatchQuitSignals();
    // The world reaches the screens and the high-score store only through
    // these, so they are in place before anything can start a match.
    InstallFlow();
    InstallHighScoreHooks();
    ReplayRecordedHook = KeepReplayInBackground;
    ReplayKeptHook = MakeClipsInBackground;
    PhoneClipsHook = ClipOffers;
    OpenPhonesForClips = [] {
        if (!PhonesOpen()) StartPhones();
    };
    HighScoresChangedHook = SaveScoresSoon;
    // The join screen lists the local network's games (it asks only while open).
    OpenLanScan = &tlanscan::Open;
    JoinNetworkGame = StartNetJoin;
    NetJoinProgress = NetJoinProgressText;
    CancelNetworkJoin = CloseNetGame;
    SetupNetworkLines = NetSetupLines;
    SetupJoinLine = NetJoinLine;
    SetupSlotFrom = NetSlotFrom;
    SetupSlotLocalKey = NetSlotLocalKey;
    SetupNetworkGuest = NetGuest;
    PanelKeyLine = NetPanelKeyLine;
    RoomChoiceHint = NetCarouselHint;
    InstallMessagePainter();
    StartSoundSystem();
    int code = 0;
    try {
        LoadSprites();
        InitRoster();
        // Before the window: it opens full screen or not as they say.
        StartWithSettings();
        Randomize();
        // The display needs no switching: the window covers the desktop on
        // its own mode and the picture is scaled into it.
        LoadRoster(OwnFilePath("players.cfg"));
        LoadHighScores(OwnFilePath("hsc.tab"));
        treplay watched;
        if (!replayFile.empty()) {
            std::string why;
            if (LoadReplay(replayFile, watched, why) != treplayread::ok) {
                CloseGameWindow();
                StopSoundSystem();
                return Failed(why, Tr("The replay cannot be played.") + "\n\n" + why);
            }
        }

        std::string error;
        if (!OpenGameWindow(&error)) {
            // Started from a console or over ssh: nothing could show a box
            // either, so one line where the player is looking, and out.
            std::fprintf(stderr, "hlidka: no display to show the game on: %s\n", error.c_str());
            code = 1;
        } else {
            FormCreate();
            if (!LanguageRefused.empty())
                ShowError(Fill(Tr("The texts of the language {language} are damaged, so the game speaks Czech."),
                               {{"language", LanguageRefused}}));
            if (PhonesAtStart) StartPhones();
            if (NetHostAtStart) StartNetHost(true, true);
            if (!replayFile.empty()) BeginWatching(watched);
            EventHandlers handlers;
            // The phones: what they ask of the roster is carried out before
            // each timer event, and each press is answered when it was handled.
            handlers.onTimer = [] {
                ServePhones();
                ServeNet(true);
                GameTimerTimer();
            };
            // The network is read at every picture too, so a friend's press
            // shows at the next one.
            handlers.onFrame = [] {
                ServeNet(false);
                GameRefresh();
            };
            handlers.onInput = FormInputAnsweringPhones;
            handlers.onCloseRequest = FormCloseRequest;
            // The sources of presses the window reads: the keyboard and the
            // mouse through the game's key table, and every pad; the flow
            // gives a pad the slot it plays.
            handlers.keyInput = KeyInput;
            handlers.padSlots = MaxPads;
            handlers.padsArePlayerKeys = PadsArePlayerKeys;
            RunEventLoop(handlers);
            // The PC's own line-up back before its files are written.
            CloseNetGame();
            StopPhones();
            CloseGameWindow();
            // A match being watched has put its own line-up in place.
            LeaveWatchedResults();
            SaveOwnFilesNow();
        }
    } catch (const DataFileError& e) {
        code = StartFailed(e);
    } catch (const std::exception& e) {
        // Not a file of ours, but the player still gets told rather than
        // a silent crash; the own files on disk stay as they were.
        code = Failed(std::string("unexpected failure: ") + e.what(), UnexpectedFailureBoxText());
    }
    StopPhones();
    CloseGameWindow();
    FinishKeepingReplays();
    StopClipJobs();
    // Saves handed over before a failure are finished, not cut short.
    FinishFileJobs();
    StopSoundSystem();
    // Quit by a signal: saved and closed as always, and the one who sent it
    // can tell from the code.
    if (code == 0 && QuitSignal() != 0) code = 128 + QuitSignal();
    return code;
}
