#include "platform/quitsignal.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace {
std::atomic<int> quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

extern "C" void NoteQuitSignal(int sig) {
    int none = 0;
    quitSignal.compare_exchange_strong(none, sig);
    // The terminal or the pipe that took standard error may be gone; the
    // last lines written there must not end the game before it has saved.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}
}  // namespace

void CatchQuitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction note {};
    note.sa_handler = NoteQuitSignal;
    sigemptyset(&note.sa_mask);
    // Reads and writes go on where they were; the loop sees the note within a timer beat.
    note.sa_flags = SA_RESTART;
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        // Started with it ignored (nohup, a background job of a script):
        // whoever started the game wants it to carry on, and it does.
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &note, nullptr);
    }
}

int QuitSignal() { return quitSignal.load(); }

void ForgetQuitSignal() { quitSignal.store(0); }
