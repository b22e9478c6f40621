// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input.h"

#include <SDL.h>

#include <deque>
#include <mutex>

#include "platform/clock.h"

namespace {
std::mutex pushedLock;
std::deque<tinput> pushed;
}  // namespace

void PushInput(const tinput& in) {
    std::lock_guard<std::mutex> hold(pushedLock);
    pushed.push_back(in);
    // Only a wake-up for a loop asleep in SDL_WaitEvent; the record itself
    // stays in the queue, so nothing of it has to fit into an SDL event.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }
}

bool TakePushedInput(tinput& out) {
    std::lock_guard<std::mutex> hold(pushedLock);
    if (pushed.empty()) return false;
    out = pushed.front();
    pushed.pop_front();
    return true;
}

void DropWaitingInput() {
    {
        std::lock_guard<std::mutex> hold(pushedLock);
        pushed.clear();
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // What the window system holds but has not handed to SDL yet arrived
    // before now as well.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    // Pad buttons and sticks too, but not a pad plugged in or out.
    SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
}

void WaitDroppingInput(uint32_t ms) {
    SleepMs(ms);
    DropWaitingInput();
}
