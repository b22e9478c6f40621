// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's one window and its event loop.
//
// With SWITCH_DISPLAY on, the window covers the whole desktop on its own mode
// and the 800 x 600 picture is scaled into it with black bars, so nothing has
// to be restored when the game ends, however it ends. Off, it is a plain
// 800 x 600 window in the middle of the desktop.
//
// Everything runs on the main thread: the loop hands key-downs, typed
// characters, mouse buttons, pad presses, the records other threads pushed
// (platform/input.h) and the 50 ms timer to the handlers one at a time, in
// the order they arrive.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr uint32_t kTimerIntervalMs = 50;

struct EventHandlers {
    // Every 50 ms, but only when no input is waiting, and never twice in a row
    // to catch up: after a handler that blocked, the keys pressed meanwhile
    // come first, then one timer event.
    std::function<void()> onTimer;
    // Once per refresh of the display (platform/pacing.h) when the pace set
    // by SetFrameRateCap and the display is faster than the timer; the
    // handler draws what moves and shows it. Never while input waits or a
    // timer event is due.
    std::function<void()> onFrame;
    // Every press and typed character of every source, as the record of
    // platform/input.h: key-downs including the keyboard's auto-repeat, the
    // left and right mouse buttons, the pads, and what other threads pushed.
    // A typed character comes after its key-down; characters with no
    // Windows-1250 form never arrive.
    std::function<void(const tinput&)> onInput;
    // The window manager's close button, Alt+F4 or the session ending.
    // The loop keeps running; call RequestQuit() to leave it.
    std::function<void()> onCloseRequest;
    // What a key-down means to the game, from its Windows virtual-key code
    // (platform/keys.h; the left and right mouse buttons are VK_MOUSE_LEFT
    // and VK_MOUSE_RIGHT): the game's own table of keys, registered at start-up.
    tinput (*keyInput)(uint16_t vk) = nullptr;
    // Game controllers (platform/gamepad.h): pad n is slot n's key for
    // n up to padSlots while padsArePlayerKeys() says so, and drives the
    // menus otherwise.
    int padSlots = 0;
    std::function<bool()> padsArePlayerKeys;
};

// Starts SDL's video and opens the window; on failure returns false with a
// message in *error (UTF-8) and leaves nothing open.
bool OpenGameWindow(std::string* error);
bool GameWindowIsOpen();
// Shows an 800 x 600 picture of RGB 5-6-5 pixels; rowStepBytes is the
// distance from one row to the next (may be negative for bottom-up rows).
void PresentFrame(const uint16_t* pixels, int rowStepBytes);
// Paints the whole window black at once (the last picture before quitting).
void PaintWindowBlack();
// Runs until RequestQuit() is called from a handler.
void RunEventLoop(const EventHandlers& handlers);
void RequestQuit();
// Before OpenGameWindow: a window of 800 x 600 times the largest whole
// factor that fits the desktop instead of full screen.
void SetStartWindowed(bool windowed);
// Switches between full screen and that window, keeping the picture shown;
// F11 and Alt+Enter do it during play.
void ToggleFullScreen();
// Whether the window covers the screen now (false while no window is open).
bool IsFullScreen();
// At most this many frames a second (0: the display's own rate); 20 or less
// leaves the drawing to the timer alone. Set before RunEventLoop, or during
// it (from then on).
void SetFrameRateCap(int framesPerSecond);
// The frames a second RunEventLoop paces onFrame at, 0 when it does not call it.
int FrameRate();
// The tick count (TickCount) at which the loop last handed out a timer event.
uint32_t LastTimerEventAt();
// Every key the keyboard reports held down now (virtual-key codes), the mouse
// buttons held and the pads' buttons held (platform/gamepad.h keys), in that
// order; empty while no window is open. A cheap keyboard drops keys when
// several are held, and this is what shows it.
std::vector<uint32_t> HeldKeyCodes();
// Closes the window and shuts SDL's video down; safe to call twice.
void CloseGameWindow();

// A modal message box in front of the game, even in full screen; returns when
// the player has closed it. Text and title in UTF-8. Works with no window open.
void ShowMessageOverWindow(const std::string& title, const std::string& text);
// When the system's box cannot be shown (no X core fonts, say), the game
// draws the message into its own window instead, opening it if need be, and
// waits for Enter, Esc or a click. The painter makes that picture: 800 x 600
// RGB 5-6-5 pixels, rows top-down, the box over the game's picture. Title and
// text in UTF-8. Without a painter only standard error has the message.
using tmessagepainter = std::function<std::vector<uint16_t>(const std::string& title, const std::string& text)>;
void SetMessagePainter(tmessagepainter painter);

// The timer decision of the loop, kept free of SDL so it can be tested.
// The timer keeps a fixed 50 ms rhythm; when a beat passes it becomes pending,
// and it stays a single pending event however many beats pass meanwhile.
struct ttimerstate {
    uint32_t due = 0;      // tick count of the next beat
    bool pending = false;  // a beat has passed and its event is not yet handed out
};
enum class LoopStep { HandleInput, FireTimer, DrawFrame, Wait };
void StartTimer(ttimerstate& t, uint32_t now);
// What the loop does next at tick `now`. With Wait, *waitMs says how long it
// may sleep for input before asking again.
LoopStep NextLoopStep(ttimerstate& t, uint32_t now, bool inputWaiting, uint32_t* waitMs);
