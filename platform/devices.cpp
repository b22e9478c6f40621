// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devices.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
bool ShowsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Wayland's client library prints a complaint of its own when it has no
// folder to look for the compositor in; without one it cannot connect at all.
bool WaylandReachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (name && name[0] == '/') || (runtime && *runtime);
}
}  // namespace

bool StartVideo(std::string* reason) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool playerChose = asked && *asked;
    if (!playerChose) {
        std::string list;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            std::string_view name = SDL_GetVideoDriver(i);
            if (ShowsNothing(name) || (name == "wayland" && !WaylandReachable())) continue;
            if (!list.empty()) list += ',';
            list += name;
        }
        if (list.empty()) {
            if (reason) *reason = "this build of SDL has no video driver that shows a window";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason) {
            *reason = SDL_GetError();
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
                *reason += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!playerChose && driver && ShowsNothing(driver)) {
        // Only reached if SDL ignored the list above; the player still sees nothing.
        if (reason) *reason = std::string("SDL started the '") + driver + "' video driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

namespace {
// ALSA's handler type is variadic; one that ignores everything will do.
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void QuietenAudioLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    // SDL loads ALSA at run time, so the game does the same rather than link
    // it; the library stays loaded, and SDL's own load finds this one.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using thandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using tsetter = int (*)(thandler);
    auto set = reinterpret_cast<tsetter>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(IgnoreAlsa);
}

void ReportNoSoundDevice() {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "hlidka: no sound device, the game plays silent: %s\n", SDL_GetError());
}
