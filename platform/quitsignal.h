// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGHUP (the terminal closed), SIGINT (Ctrl+C) and SIGTERM (the session
// ending, kill) ask the game to quit the orderly way, files saved, rather
// than end it on the spot. The handler only notes the signal; the event
// loop, the sleeps and the game's own box look at the note.
#include <cstdint>
#include <sys/types.h>
#include <thread>

// Before SDL starts: SDL's own handlers are kept out, ours go in. A signal
// the game was started with ignored stays ignored.
void CatchQuitSignals();
// The signal that asked the game to quit; 0 while none has.
int QuitSignal();
// Sleeps up to ms, waking at once when a quit signal comes (or has come):
// one sleep, not a series of short ones.
void SleepUnlessQuit(uint32_t ms);
// Tests: forget a signal seen.
void ForgetQuitSignal();

// For as long as it lives, a quit signal closes the system's message box:
// SDL shows that box from a process of its own, forked by the thread that
// makes this, which would otherwise stay open (and hold the game) until
// somebody clicks. Make it on the thread that shows the box.
class tquitclosesbox {
public:
    tquitclosesbox();
    ~tquitclosesbox();
    tquitclosesbox(const tquitclosesbox&) = delete;
    tquitclosesbox& operator=(const tquitclosesbox&) = delete;

private:
    pid_t owner;
    int stopRead = -1, stopWrite = -1;
    std::thread watcher;
};
