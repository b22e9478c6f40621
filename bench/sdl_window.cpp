// SPDX-License-Identifier: GPL-3.0-or-later
// The least an SDL program does to show a picture: a window covering the
// desktop, one grey picture in the window's own memory, then nothing until
// it is told to end. bench/startup.sh holds the game's start-up against it.
#include <SDL.h>

int main() {
    // The window's memory itself, not a texture of a renderer standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Rect desktop{0, 0, 800, 600};
    SDL_GetDisplayBounds(0, &desktop);
    SDL_Window* w = SDL_CreateWindow("sdl_window", desktop.x, desktop.y, desktop.w, desktop.h,
                                     SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    auto show = [w] {
        SDL_Surface* s = SDL_GetWindowSurface(w);
        if (!s) return false;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 128, 128, 128));
        return SDL_UpdateWindowSurface(w) == 0;
    };
    if (!w || !show()) return 1;
    for (SDL_Event ev; SDL_WaitEvent(&ev) && ev.type != SDL_QUIT;)
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) show();
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
