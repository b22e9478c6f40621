#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cp1250.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/keys.h"

#ifndef SWITCH_DISPLAY
#define SWITCH_DISPLAY 1
#endif

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;  // the 800 x 600 picture as it was last shown
SDL_Texture* upscaled = nullptr;      // the picture blown up by a whole factor, see ShowFrame
int upscaleFactor = 1;
bool frameIsBlack = true;
bool quitRequested = false;
bool fullScreen = false;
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

// The screen is rarely a whole multiple of 800 x 600. Scaling straight to it
// with nearest sampling makes some pixels wider than others, and linear
// sampling blurs everything; so the picture is first blown up by a whole
// factor with nearest sampling and only that big picture is smoothed down to
// the screen: sharp edges, even pixels.
void ChooseUpscale() {
    if (upscaled) {
        SDL_DestroyTexture(upscaled);
        upscaled = nullptr;
    }
    upscaleFactor = 1;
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
SDL_Rect PictureRect() {
    int outW = kScreenWidth, outH = kScreenHeight;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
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

void ShowFrame() {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!frameIsBlack) {
        SDL_Rect dst = PictureRect();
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

void TypeUtf8(const char* text, const EventHandlers& h) {
    if (!h.onChar) return;
    for (char c : W(text))
        if (uint8_t(c) >= 32) h.onChar(uint8_t(c));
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
        uint16_t vk = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym);
        if (vk == 0) break;
        if (h.onKeyDown) h.onKeyDown(vk);
        int c = ControlCharOf(vk);
        if (c >= 0 && h.onChar) h.onChar(uint8_t(c));
        break;
    }
    case SDL_TEXTINPUT:
        TypeUtf8(ev.text.text, h);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!h.onKeyDown) break;
        if (ev.button.button == SDL_BUTTON_LEFT) h.onKeyDown(VK_MOUSE_LEFT);
        else if (ev.button.button == SDL_BUTTON_RIGHT) h.onKeyDown(VK_MOUSE_RIGHT);
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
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

bool OpenGameWindow(std::string* error) {
    if (window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start the display: ") + SDL_GetError();
        return false;
    }
    // A player alt-tabbing to another program should find the game where he left it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    Uint32 flags = SDL_WINDOW_HIDDEN;
    fullScreen = SWITCH_DISPLAY != 0;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kScreenWidth, h = kScreenHeight;
    SDL_Rect desktop;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        // Covering the desktop from the start makes it full screen even with
        // no window manager to ask.
        if (SDL_GetDisplayBounds(0, &desktop) == 0) x = desktop.x, y = desktop.y, w = desktop.w, h = desktop.h;
    }
    window = SDL_CreateWindow(kTitle, x, y, w, h, flags);
    if (!window) {
        if (error) *error = std::string("cannot open the game window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
        frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                         kScreenWidth, kScreenHeight);
    }
    if (!renderer || !frameTexture) {
        if (error) *error = std::string("cannot draw into the game window: ") + SDL_GetError();
        CloseGameWindow();
        return false;
    }
    SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
    if (fullScreen) SDL_ShowCursor(SDL_DISABLE);  // the pointer's position means nothing to the game
    ChooseUpscale();
    frameIsBlack = true;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    ShowFrame();
    return true;
}

bool GameWindowIsOpen() { return window != nullptr; }

void PresentFrame(const uint16_t* pixels, int rowStepBytes) {
    if (!frameTexture || !pixels) return;
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture, nullptr, &dst, &pitch) != 0) return;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels);
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + ptrdiff_t(y) * pitch, src + ptrdiff_t(y) * rowStepBytes,
                    kScreenWidth * 2);
    SDL_UnlockTexture(frameTexture);
    frameIsBlack = false;
    ShowFrame();
}

void PaintWindowBlack() {
    if (!renderer) return;
    frameIsBlack = true;
    ShowFrame();
}

void RunEventLoop(const EventHandlers& handlers) {
    quitRequested = false;
    ttimerstate timer;
    StartTimer(timer, SDL_GetTicks());
    SDL_StartTextInput();
    while (!quitRequested) {
        SDL_Event ev;
        bool have = SDL_PollEvent(&ev) != 0;
        uint32_t waitMs = 0;
        switch (NextLoopStep(timer, SDL_GetTicks(), have, &waitMs)) {
        case LoopStep::HandleInput:
            Dispatch(ev, handlers);
            break;
        case LoopStep::FireTimer:
            if (handlers.onTimer) handlers.onTimer();
            break;
        case LoopStep::Wait:
            if (SDL_WaitEventTimeout(&ev, int(std::max<uint32_t>(waitMs, 1)))) Dispatch(ev, handlers);
            break;
        }
    }
    SDL_StopTextInput();
}

void RequestQuit() { quitRequested = true; }

void CloseGameWindow() {
    if (upscaled) SDL_DestroyTexture(upscaled);
    if (frameTexture) SDL_DestroyTexture(frameTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    upscaled = frameTexture = nullptr;
    renderer = nullptr;
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void ShowMessageOverWindow(const std::string& title, const std::string& text) {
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
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window) != 0 && window)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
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
