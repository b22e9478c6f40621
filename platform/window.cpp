// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/devices.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/keys.h"
#include "platform/pacing.h"
#include "platform/quitsignal.h"
#include "platform/softscale.h"
#include "platform/trace.h"

#ifndef SWITCH_DISPLAY
#define SWITCH_DISPLAY 1
#endif

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;  // the 800 x 600 picture as it was last shown
SDL_Texture* upscaled = nullptr;      // the picture blown up by a whole factor, see ShowFrame
int upscaleFactor = 1;
// Where the processor draws every picture there is no renderer at all: the
// picture is scaled by our own code straight into the window's own memory,
// and only what changed is sent to the display.
bool direct = false;
TSoftScaler directScaler(kScreenWidth, kScreenHeight);
SDL_Surface* directSurface = nullptr;  // the window's memory as last drawn into
bool directStale = true;               // the window changed size: bars and picture anew
std::vector<uint32_t> directConverted; // for a window memory of another pixel layout
bool frameIsBlack = true;
bool quitRequested = false;
bool fullScreen = false;
bool startWindowed = false;  // --window
int frameRateCap = 0;        // --frame-rate; 0: the display's own
int frameRate = 0;           // what the running loop paces its frames at
uint32_t lastTimerEvent = 0;
constexpr const char* kTitle = "Vrávoravá hlídka";

bool DrawnBySoftware(const SDL_RendererInfo& info) {
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using tgetstring = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<tgetstring>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
    if (!gl) return false;
    std::string glName = reinterpret_cast<const char*>(gl);
    return glName.find("llvmpipe") != std::string::npos || glName.find("softpipe") != std::string::npos ||
           glName.find("Software") != std::string::npos;
}

// Without a device node of a graphics card the only OpenGL there is is
// drawn by the processor; the nodes are there to see without loading a driver.
bool NoGraphicsDevice() {
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
        return true;
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return false;
    std::error_code ec;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = node.path().filename().string();
        if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) &&
            access(node.path().c_str(), R_OK | W_OK) == 0)
            return false;
    }
    return true;
}

// The screen is rarely a whole multiple of 800 x 600. Scaling straight to it
// with nearest sampling makes some pixels wider than others, and linear
// sampling blurs everything; so the picture is first blown up by a whole
// factor with nearest sampling and only that big picture is smoothed down to
// the screen: sharp edges, even pixels.
SDL_Rect PictureRect();

void ChooseUpscale() {
    if (upscaled) {
        SDL_DestroyTexture(upscaled);
        upscaled = nullptr;
    }
    upscaleFactor = 1;
    if (!renderer) return;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) return;
    double scale = std::min(double(outW) / kScreenWidth, double(outH) / kScreenHeight);
    // A screen smaller than the picture is the one case where smoothing helps.
    SDL_SetTextureScaleMode(frameTexture, scale < 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    int factor = int(std::ceil(scale - 1e-9));
    if (factor <= 1 || std::abs(scale - std::round(scale)) < 1e-9) return;
    factor = std::min(factor, 4);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return;
    // Drawn by the processor, the big intermediate picture costs more than a
    // whole frame's time; plain nearest scaling has to do there.
    if (DrawnBySoftware(info)) return;
    upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * factor, kScreenHeight * factor);
    if (!upscaled) return;
    SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
    upscaleFactor = factor;
}

// Where the 800 x 600 picture goes on the window: as large as fits, centred,
// black bars on the sides that are left over.
SDL_Rect PictureRect(int outW, int outH) {
    SDL_Rect r;
    if (int64_t(outW) * kScreenHeight <= int64_t(outH) * kScreenWidth) {
        r.w = outW;
        r.h = int(int64_t(outW) * kScreenHeight / kScreenWidth);
    } else {
        r.h = outH;
        r.w = int(int64_t(outH) * kScreenWidth / kScreenHeight);
    }
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

SDL_Rect PictureRect() {
    int outW = kScreenWidth, outH = kScreenHeight;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    return PictureRect(outW, outH);
}

// The picture into the window's own memory, black bars round it; all of it
// when `all` is set or the window is new, else only what changed since the
// picture before. A null picture paints the whole window black.
void ShowDirect(const uint16_t* pixels, int rowStepPixels, bool all) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    const bool fresh = directStale || surface != directSurface;
    directStale = false;
    directSurface = surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (fresh || !pixels) {
        // The bars are painted once for each size of the window, not at every refresh.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        directScaler.Forget();
    }
    std::vector<SDL_Rect> sent;
    if (pixels) {
        const SDL_Rect dst = PictureRect(surface->w, surface->h);
        const bool wide = surface->format->format == SDL_PIXELFORMAT_XRGB8888 ||
                          surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        uint32_t* target = nullptr;
        int targetStep = dst.w;
        if (wide) {
            target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                 std::ptrdiff_t(dst.y) * surface->pitch) + dst.x;
            targetStep = surface->pitch / 4;
        } else {
            // Any other layout (a 16-bit display, say) gets the scaled picture
            // converted by the library, rectangle by rectangle.
            directConverted.resize(size_t(dst.w) * size_t(dst.h));
            target = directConverted.data();
        }
        for (const tscaledrect& r : directScaler.Draw(pixels, rowStepPixels, target, dst.w, dst.h, targetStep, all)) {
            if (!wide) {
                uint8_t* out = static_cast<uint8_t*>(surface->pixels) + std::ptrdiff_t(dst.y + r.y) * surface->pitch +
                               std::ptrdiff_t(dst.x + r.x) * surface->format->BytesPerPixel;
                SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_XRGB8888, target + std::ptrdiff_t(r.y) * dst.w + r.x,
                                  dst.w * 4, surface->format->format, out, surface->pitch);
            }
            sent.push_back({dst.x + r.x, dst.y + r.y, r.w, r.h});
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh || !pixels) SDL_UpdateWindowSurface(window);
    else if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window, sent.data(), int(sent.size()));
}

void ShowFrame() {
    if (direct) {
        if (frameIsBlack) {
            ShowDirect(nullptr, 0, true);
        } else if (const uint16_t* last = directScaler.Last()) {
            // The window's memory still holds the picture unless the window is new.
            if (directStale || SDL_GetWindowSurface(window) != directSurface) ShowDirect(last, kScreenWidth, true);
            else SDL_UpdateWindowSurface(window);
        }
        return;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    const SDL_Rect dst = PictureRect();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    // The bars need clearing; a picture that fills the window (a window at
    // a whole factor, a 4:3 screen) covers everything anyway, and at every
    // refresh a software driver would fill the screen twice.
    if (frameIsBlack || dst.x != 0 || dst.y != 0 || dst.w != outW || dst.h != outH) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (!frameIsBlack) {
        if (upscaled && SDL_SetRenderTarget(renderer, upscaled) == 0) {
            SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, upscaled, nullptr, &dst);
        } else {
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, frameTexture, nullptr, &dst);
        }
    }
    SDL_RenderPresent(renderer);
}

// F11 and Alt+Enter, the two switches players know from other games.
bool IsFullScreenToggle(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_F11) return true;
    bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (k.mod & KMOD_ALT) && !(k.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
}

// The largest whole enlargement of the picture whose window still fits the
// desktop, so every game pixel stays a square of equal screen pixels.
int WindowFactor(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
}

void EnterWindow() {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    int f = WindowFactor(display);
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, kScreenWidth * f, kScreenHeight * f);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_ShowCursor(SDL_ENABLE);
    fullScreen = false;
}

void EnterFullScreen() {
    // Spread over the desktop first: with no window manager the full-screen
    // request alone would leave the window small.
    SDL_Rect desktop;
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_FALSE);
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &desktop) == 0) {
        SDL_SetWindowPosition(window, desktop.x, desktop.y);
        SDL_SetWindowSize(window, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(SDL_DISABLE);
    fullScreen = true;
}

// Windows hands these keys to the typed-character handler as well; the name
// entry relies on it to see that a key typed nothing printable.
int ControlCharOf(uint16_t vk) {
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return -1;
    }
}

// A pad's Enter and Esc type theirs too, as the keys did they stand for.
int ControlCharOf(tcommand command) {
    switch (command) {
    case tcommand::Confirm: return 13;
    case tcommand::Back: return 27;
    default: return -1;
    }
}

void Hand(const tinput& in, int controlChar, const EventHandlers& h) {
    if (!h.onInput) return;
    h.onInput(in);
    Trace("input", in.slot, int64_t(in.command), int64_t(in.source));
    if (controlChar < 0) return;
    tinput typed{in.source, in.device, 0, tcommand::None, uint8_t(controlChar)};
    h.onInput(typed);
}

void KeyDown(uint16_t vk, const EventHandlers& h) {
    if (vk == 0 || !h.keyInput) return;
    Hand(h.keyInput(vk), ControlCharOf(vk), h);
}

void TypeUtf8(const char* text, const EventHandlers& h) {
    if (!h.onInput) return;
    for (char c : W(text))
        if (uint8_t(c) >= 32) h.onInput(tinput{tsource::Keyboard, 0, 0, tcommand::None, uint8_t(c)});
}

void DispatchPad(const SDL_Event& ev, const EventHandlers& h) {
    const PadUse use = h.padsArePlayerKeys && h.padsArePlayerKeys() ? PadUse::Players : PadUse::Menus;
    tinput in;
    bool pressed = false;
    if (ev.type == SDL_CONTROLLERDEVICEADDED) {
        OpenPad(ev.cdevice.which);
    } else if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
        ClosePad(ev.cdevice.which);
    } else if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
        pressed = PadButtonInput(use, PadNumberOf(Pads, ev.cbutton.which), ev.cbutton.button, h.padSlots, &in);
    } else if (int n = PadNumberOf(Pads, ev.caxis.which)) {
        pressed = PadAxisInput(use, n, Pads[n], ev.caxis.axis, ev.caxis.value, h.padSlots, &in);
    }
    if (pressed) Hand(in, ControlCharOf(in.command), h);
}

void Dispatch(const SDL_Event& ev, const EventHandlers& h) {
    switch (ev.type) {
    case SDL_QUIT:
        if (h.onCloseRequest) h.onCloseRequest();
        break;
    case SDL_KEYDOWN: {
        // Without a window manager nobody else turns Alt+F4 into a close request.
        if (ev.key.keysym.scancode == SDL_SCANCODE_F4 && (ev.key.keysym.mod & KMOD_ALT)) {
            if (!ev.key.repeat && h.onCloseRequest) h.onCloseRequest();
            break;
        }
        if (IsFullScreenToggle(ev.key.keysym)) {
            if (!ev.key.repeat) ToggleFullScreen();
            break;
        }
        KeyDown(VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym), h);
        break;
    }
    case SDL_TEXTINPUT:
        TypeUtf8(ev.text.text, h);
        break;
    case SDL_MOUSEBUTTONDOWN:
        KeyDown(VirtualKeyFromMouseButton(ev.button.button), h);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
        DispatchPad(ev, h);
        break;
    case SDL_USEREVENT:
        // Only the wake-up of PushInput: the loop takes the record from its queue.
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            directStale = true;
            ChooseUpscale();
            ShowFrame();
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
            ShowFrame();
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The driver threw the textures' contents away; the next frame refills them.
        ChooseUpscale();
        break;
    default:
        break;
    }
}
}  // namespace

void StartTimer(ttimerstate& t, uint32_t now) {
    t.due = now + kTimerIntervalMs;
    t.pending = false;
}

LoopStep NextLoopStep(ttimerstate& t, uint32_t now, bool inputWaiting, uint32_t* waitMs) {
    int32_t late = int32_t(now - t.due);
    if (late >= 0) {
        // Any number of passed beats leave one event; the rhythm stays on its grid.
        t.pending = true;
        t.due += (uint32_t(late) / kTimerIntervalMs + 1) * kTimerIntervalMs;
    }
    if (inputWaiting) return LoopStep::HandleInput;
    if (t.pending) {
        t.pending = false;
        return LoopStep::FireTimer;
    }
    if (waitMs) *waitMs = t.due - now;
    return LoopStep::Wait;
}

std::vector<uint32_t> HeldKeyCodes() {
    std::vector<uint32_t> held;
    if (!window) return held;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc) {
        if (!state[sc]) continue;
        const uint16_t vk = VirtualKeyFromSdl(sc, SDL_GetKeyFromScancode(SDL_Scancode(sc)));
        // Left and right Ctrl are one key to the game; say it once.
        if (vk != 0 && std::find(held.begin(), held.end(), vk) == held.end()) held.push_back(vk);
    }
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) held.push_back(VK_MOUSE_LEFT);
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) held.push_back(VK_MOUSE_RIGHT);
    AddHeldPadKeys(held);
    return held;
}

bool OpenGameWindow(std::string* error) {
    if (window) return true;
    if (!StartVideo(error)) return false;
    // A player alt-tabbing to another program should find the game where he left it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    Uint32 flags = SDL_WINDOW_HIDDEN;
    fullScreen = SWITCH_DISPLAY != 0 && !startWindowed;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kScreenWidth, h = kScreenHeight;
    if (startWindowed) w *= WindowFactor(0), h *= WindowFactor(0);
    SDL_Rect desktop;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        // Covering the desktop from the start makes it full screen even with
        // no window manager to ask.
        if (SDL_GetDisplayBounds(0, &desktop) == 0) x = desktop.x, y = desktop.y, w = desktop.w, h = desktop.h;
    }
    // A window may be dragged to any size: the picture is scaled into it
    // as on the full screen, with bars where the shape differs.
    if (!fullScreen) flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(kTitle, x, y, w, h, flags);
    if (!window) {
        if (error) *error = std::string("cannot open the game window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Smaller than this the panel's names cannot be read any more.
    SDL_SetWindowMinimumSize(window, kScreenWidth / 2, kScreenHeight / 2);
    // An OpenGL drawn by the processor (a virtual display, a machine without
    // a graphics driver) is the slowest way there is to put a picture on the
    // screen, and finding out by making one costs a third of the start-up, a
    // thread per core and most of the game's memory. Where nothing but the
    // processor can draw, no renderer is made at all.
    const bool driverAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    direct = !driverAsked && NoGraphicsDevice();
    if (!direct) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer) {
        // An OpenGL drawn by the processor (a virtual display, a machine
        // without a graphics driver) is the slowest way there is to put a
        // picture on the screen: it converts and copies every picture
        // several times and fakes the wait for a refresh by sleeping in the
        // present, which keeps presses waiting too. Copying into the
        // window's own memory costs a fifth of that; the frames are then
        // paced by the loop's own clock.
        // A graphics device that only the processor drives after all (a
        // virtual display on a machine with a card, say) still shows here.
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE) &&
            DrawnBySoftware(info) && !driverAsked) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (renderer) {
        frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                         kScreenWidth, kScreenHeight);
        if (!frameTexture) {
            if (error) *error = std::string("cannot draw into the game window: ") + SDL_GetError();
            CloseGameWindow();
            return false;
        }
        SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
    } else {
        direct = true;
        // The window's own memory, not a texture of a renderer made behind
        // the game's back to stand in for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        directStale = true;
        directScaler.Forget();
        if (!SDL_GetWindowSurface(window)) {
            if (error) *error = std::string("cannot draw into the game window: ") + SDL_GetError();
            CloseGameWindow();
            return false;
        }
    }
    if (fullScreen) SDL_ShowCursor(SDL_DISABLE);  // the pointer's position means nothing to the game
    ChooseUpscale();
    // Without controller support the game still plays from the keyboard.
    StartPads();
    frameIsBlack = true;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    ShowFrame();
    return true;
}

bool GameWindowIsOpen() { return window != nullptr; }

namespace {
void CopyPicture(const uint16_t* pixels, int rowStepBytes, void* dst, int pitch) {
    const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels);
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + ptrdiff_t(y) * pitch, src + ptrdiff_t(y) * rowStepBytes,
                    kScreenWidth * 2);
}
}  // namespace

void PresentFrame(const uint16_t* pixels, int rowStepBytes) {
    if (!pixels || !window) return;
    if (direct) {
        frameIsBlack = false;
        ShowDirect(pixels, rowStepBytes / 2, false);
        Trace("present");
        return;
    }
    if (!frameTexture) return;
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture, nullptr, &dst, &pitch) != 0) return;
    CopyPicture(pixels, rowStepBytes, dst, pitch);
    SDL_UnlockTexture(frameTexture);
    frameIsBlack = false;
    ShowFrame();
    Trace("present");
}

void PaintWindowBlack() {
    if (!renderer && !direct) return;
    frameIsBlack = true;
    ShowFrame();
}

namespace {
// The display's refresh as the window system reports it; 0 when it does not
// know (a virtual frame buffer, say).
int DisplayRefreshRate() {
    SDL_DisplayMode mode;
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return std::max(0, mode.refresh_rate);
}

bool PresentWaitsForRefresh() {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

int LoopFrameRate(const EventHandlers& h) {
    if (!h.onFrame) return 0;
    const int display = DisplayRefreshRate();
    int rate = ChooseFrameRate(display, frameRateCap);
    // Where showing a picture waits for the refresh, that wait sets the pace;
    // the grid runs a little faster so a frame is always ready for it, even
    // when the reported rate is rounded down (59.94 Hz said as 59).
    if (rate > 0 && display > 0 && rate == display && PresentWaitsForRefresh()) ++rate;
    return rate;
}
}  // namespace

namespace {
// A cap changed while the loop runs (the settings screen) takes effect at the loop's next turn.
bool capChanged = false;
}  // namespace

void SetFrameRateCap(int framesPerSecond) {
    frameRateCap = std::max(0, framesPerSecond);
    capChanged = true;
}
bool IsFullScreen() { return window && fullScreen; }
int FrameRate() { return frameRate; }
uint32_t LastTimerEventAt() { return lastTimerEvent; }

void RunEventLoop(const EventHandlers& handlers) {
    quitRequested = false;
    ttimerstate timer;
    tframepacer frames;
    StartTimer(timer, SDL_GetTicks());
    frameRate = LoopFrameRate(handlers);
    StartFrames(frames, frameRate, SDL_GetTicks());
    SDL_StartTextInput();
    bool signalSeen = false;
    while (!quitRequested) {
        // A quit signal takes the way of the window's close button; the
        // wait below never lasts longer than a timer beat.
        if (!signalSeen && QuitSignal() != 0) {
            signalSeen = true;
            if (handlers.onCloseRequest) handlers.onCloseRequest();
            continue;
        }
        if (capChanged) {
            capChanged = false;
            frameRate = LoopFrameRate(handlers);
            StartFrames(frames, frameRate, SDL_GetTicks());
        }
        SDL_Event ev;
        tinput pushed;
        // Pushed records wait in their own queue; one is taken per turn, as
        // one SDL event is, so each is handled before the next timer event.
        const bool havePushed = TakePushedInput(pushed);
        const bool have = havePushed || SDL_PollEvent(&ev) != 0;
        uint32_t waitMs = 0;
        switch (NextPacedStep(timer, frames, SDL_GetTicks(), have, &waitMs)) {
        case LoopStep::HandleInput:
            if (havePushed) {
                if (handlers.onInput) handlers.onInput(pushed);
                Trace("input", pushed.slot, int64_t(pushed.command), int64_t(pushed.source));
            } else {
                Dispatch(ev, handlers);
            }
            break;
        case LoopStep::FireTimer:
            lastTimerEvent = TickCount();
            if (handlers.onTimer) handlers.onTimer();
            break;
        case LoopStep::DrawFrame:
            handlers.onFrame();
            FrameDrawn(frames, SDL_GetTicks());
            break;
        case LoopStep::Wait:
            if (SDL_WaitEventTimeout(&ev, int(std::max<uint32_t>(waitMs, 1)))) Dispatch(ev, handlers);
            break;
        }
    }
    SDL_StopTextInput();
    frameRate = 0;
}

void RequestQuit() { quitRequested = true; }

void CloseGameWindow() {
    StopPads();
    if (upscaled) SDL_DestroyTexture(upscaled);
    if (frameTexture) SDL_DestroyTexture(frameTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    upscaled = frameTexture = nullptr;
    renderer = nullptr;
    direct = false;
    directSurface = nullptr;
    directScaler.Forget();
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

namespace {
tmessagepainter messagePainter;

// The box the game draws itself: shown in place of the game's picture until
// Enter, Esc or a click, like the system's box. Keys already waiting were
// meant for the game, as they are with the system's box, and go unseen.
void ShowDrawnMessage(const std::string& title, const std::string& text) {
    if (!messagePainter) return;
    const bool opened = !window;
    std::string why;
    if (opened && !OpenGameWindow(&why)) {
        std::fprintf(stderr, "hlidka: no window to show the message in: %s\n", why.c_str());
        return;
    }
    std::vector<uint16_t> frame = messagePainter(title, text);
    const bool framed = frame.size() == size_t(kScreenWidth) * kScreenHeight;
    SDL_Texture* box = nullptr;
    if (framed && !direct)
        box = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC, kScreenWidth,
                                kScreenHeight);
    // Drawn straight into the window's memory, the box takes the game's
    // picture's place there; the picture is put back afterwards.
    std::vector<uint16_t> game;
    if (direct && directScaler.Last()) game.assign(directScaler.Last(), directScaler.Last() + frame.size());
    const bool ready = direct ? framed : box && SDL_UpdateTexture(box, nullptr, frame.data(), kScreenWidth * 2) == 0;
    if (ready) {
        auto show = [box, &frame] {
            if (direct) {
                ShowDirect(frame.data(), kScreenWidth, true);
                return;
            }
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_Rect dst = PictureRect();
            SDL_RenderCopy(renderer, box, nullptr, &dst);
            SDL_RenderPresent(renderer);
        };
        DropWaitingInput();
        SDL_ShowCursor(SDL_ENABLE);  // a click closes it too
        show();
        bool closeRequested = false;
        for (bool done = false; !done;) {
            SDL_Event ev;
            SDL_ClearError();
            if (!SDL_WaitEventTimeout(&ev, 100)) {
                // A quit signal closes the box as a click would, and the game then goes.
                if (QuitSignal() != 0) {
                    closeRequested = true;
                    break;
                }
                if (!*SDL_GetError()) continue;
                std::fprintf(stderr, "hlidka: waiting for the message to be closed failed: %s\n", SDL_GetError());
                break;
            }
            const bool altF4 = ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F4 &&
                               (ev.key.keysym.mod & KMOD_ALT);
            if (altF4) {
                closeRequested = done = true;
            } else if (ev.type == SDL_KEYDOWN) {
                SDL_Keycode k = ev.key.keysym.sym;
                done = k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE;
            } else if (ev.type == SDL_MOUSEBUTTONDOWN) {
                done = true;
            } else if (ev.type == SDL_QUIT) {
                // Closing the window closes the box too; the game then sees the request.
                closeRequested = done = true;
            } else if (ev.type == SDL_WINDOWEVENT || ev.type == SDL_RENDER_TARGETS_RESET ||
                       ev.type == SDL_RENDER_DEVICE_RESET) {
                if (ev.type == SDL_RENDER_DEVICE_RESET && box) SDL_UpdateTexture(box, nullptr, frame.data(), kScreenWidth * 2);
                show();
            }
        }
        if (closeRequested) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    if (box) SDL_DestroyTexture(box);
    if (opened) {
        CloseGameWindow();
    } else if (!game.empty() && !frameIsBlack) {
        ShowDirect(game.data(), kScreenWidth, false);
    } else {
        ShowFrame();
    }
}
}  // namespace

void SetMessagePainter(tmessagepainter painter) { messagePainter = std::move(painter); }

void ShowMessageOverWindow(const std::string& title, const std::string& text) {
    // Asked to quit: nobody waits for a box now (the text is on standard error).
    if (QuitSignal() != 0) return;
    tquitclosesbox closedByQuit;
    // A window manager may keep a full-screen window above everything,
    // including its own dialogs; so the game steps back into a plain window
    // while the box is open and returns to full screen afterwards.
    bool wasFull = window && fullScreen;
    if (wasFull) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, kScreenWidth, kScreenHeight);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_ShowCursor(SDL_ENABLE);
        ShowFrame();
        // Let the window settle, so the box centres itself on its new place.
        for (int i = 0; i < 5; ++i) {
            SDL_PumpEvents();
            SDL_Delay(20);
        }
    }
    bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window) == 0;
    if (!shown && window && QuitSignal() == 0)
        shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    if (!shown && QuitSignal() == 0) ShowDrawnMessage(title, text);
    // Keys and clicks that went to the box are not meant for the game.
    if (window) DropWaitingInput();
    if (wasFull) {
        // Spread over the desktop first: with no window manager the
        // full-screen request alone would leave the window small.
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop) == 0) {
            SDL_SetWindowPosition(window, desktop.x, desktop.y);
            SDL_SetWindowSize(window, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
        ChooseUpscale();
        ShowFrame();
        SDL_RaiseWindow(window);
    }
}

void SetStartWindowed(bool windowed) { startWindowed = windowed; }

void ToggleFullScreen() {
    if (!window) return;
    if (fullScreen) EnterWindow();
    else EnterFullScreen();
    // The last picture is still in its texture: show it at once in the new
    // size rather than waiting for the next timer event.
    ChooseUpscale();
    ShowFrame();
    SDL_RaiseWindow(window);
}
