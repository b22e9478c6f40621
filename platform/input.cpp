#include "platform/input.h"

#include <SDL.h>

#include "platform/clock.h"

void DropWaitingInput() {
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
