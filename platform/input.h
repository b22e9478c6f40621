#pragma once
// Input the game was in no state to answer. While the main thread is blocked
// (the pause after a decided match, an error box) keys, clicks and typed
// characters pile up in the queue; handed out afterwards they would act on
// whatever screen comes next, which nobody meant them for.
#include <cstdint>

// Throws away the key-downs and key-ups, typed characters and mouse buttons
// that have arrived until now; input arriving later is kept. Everything else
// (the window being closed, uncovered or resized) stays queued. Does nothing
// while the window system is not started, as in tests and the match runner.
void DropWaitingInput();

// The game stands still for `ms` on its clock (SleepMs), and what the
// players pressed meanwhile is dropped.
void WaitDroppingInput(uint32_t ms);
