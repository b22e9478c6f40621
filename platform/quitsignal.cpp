// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/quitsignal.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<int> quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

// A pipe the handler writes a byte into, so that a sleep waiting on it wakes.
int wakeRead = -1, wakeWrite = -1;

extern "C" void NoteQuitSignal(int sig) {
    const int savedErrno = errno;
    int none = 0;
    quitSignal.compare_exchange_strong(none, sig);
    if (wakeWrite >= 0) {
        const char byte = 1;
        // Full or not, the pipe is readable: the sleep wakes either way.
        if (::write(wakeWrite, &byte, 1) < 0) {
        }
    }
    // The terminal or the pipe that took standard error may be gone; the
    // last lines written there must not end the game before it has saved.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    errno = savedErrno;
}
}  // namespace

void CatchQuitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int fds[2];
    if (wakeRead < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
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

void SleepUnlessQuit(uint32_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (QuitSignal() != 0) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        if (wakeRead < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            continue;
        }
        pollfd wake{wakeRead, POLLIN, 0};
        ::poll(&wake, 1, int(left));
    }
}

void ForgetQuitSignal() { quitSignal.store(0); }

namespace {
// The processes the thread `owner` started: the game starts none of its
// own, so these are the boxes.
std::vector<pid_t> ChildrenOf(pid_t owner) {
    std::vector<pid_t> out;
    std::ifstream list("/proc/self/task/" + std::to_string(owner) + "/children");
    for (long pid; list >> pid;)
        if (pid > 0) out.push_back(pid_t(pid));
    return out;
}

// A forked copy keeps the game's own signal handlers, so only SIGKILL ends it.
void EndBoxes(pid_t owner) {
    for (pid_t pid : ChildrenOf(owner)) ::kill(pid, SIGKILL);
}
}  // namespace

tquitclosesbox::tquitclosesbox() : owner(::gettid()) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    stopRead = fds[0];
    stopWrite = fds[1];
    watcher = std::thread([this] {
        for (;;) {
            pollfd wait[2] = {{stopRead, POLLIN, 0}, {QuitSignal() == 0 ? wakeRead : -1, POLLIN, 0}};
            ::poll(wait, 2, 50);
            if (wait[0].revents) return;
            // A box may be opened again after the first one went: keep closing.
            if (QuitSignal() != 0) EndBoxes(owner);
        }
    });
}

tquitclosesbox::~tquitclosesbox() {
    if (watcher.joinable()) {
        const char byte = 1;
        if (::write(stopWrite, &byte, 1) < 0) {
        }
        watcher.join();
    }
    if (stopRead >= 0) ::close(stopRead);
    if (stopWrite >= 0) ::close(stopWrite);
    if (QuitSignal() == 0) return;
    // A box whose waiting was cut short is ended and reaped here.
    EndBoxes(owner);
    for (pid_t pid : ChildrenOf(owner)) ::waitpid(pid, nullptr, 0);
}
