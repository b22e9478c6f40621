// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one record every way in produces: the keyboard, the mouse, the pads,
// and whatever comes later (phones, a replay, a player over the network).
// Each source turns what it reads into this record where it reads it; the
// screens and the match never see a device's own codes.
//
// Presses from a source with a thread of its own go through PushInput, and
// the main loop hands them on in the order they arrived, between its other
// input and before its next timer event.
//
// Input the game was in no state to answer is thrown away: while the main
// thread is blocked (the pause after a decided match, an error box) keys,
// clicks and typed characters pile up; handed out afterwards they would act
// on whatever screen comes next, which nobody meant them for.
#include <cstdint>

enum class tsource : uint8_t { Keyboard, Mouse, Pad, Phone, Replay, Network };

// What a press asks of the menus and the screens that are not the match.
enum class tcommand : uint8_t {
    None,
    Up, Down, Left, Right,
    Confirm,     // Enter
    Select,      // the space bar: takes the choice where a screen allows it (the room carousel)
    Back,        // Esc; in the match it gives the match up
    Home, End,   // the name box's cursor
    Erase,       // the character before the cursor (Backspace)
    Delete,      // the character under the cursor
    Rename,      // J on the set-up: name the chosen player
    ChangeSide,  // P on the set-up: the chosen player changes sides; P pauses a match watched again
    WatchAgain,  // R on the results: the match again
    Rematch,     // O on the results: the same mode, room and players again
    Faster,      // F while a match is watched again: four times faster, and back
    Phones,      // T on the set-up: open the phones, or close them
    Pause,       // the Pause key: holds a match, and lets it go on
    ChooseKey,   // K on the set-up: the chosen player takes another key
    Network,     // H on the set-up: open the network game, or close it
};

// One press or one typed character. A press may mean a player's key and a
// command at once (the down arrow is slot 6's key and Down; the space bar
// slot 4's and Select): the screen takes the meaning it has a use for. A
// press with neither still counts where a screen waits for any key.
struct tinput {
    tsource source = tsource::Keyboard;
    int32_t device = 0;    // pad n, phone n; 0 for the keyboard and the mouse
    int32_t slot = 0;      // 1 to 10: the press is this player slot's key; 0: nobody's
    tcommand command = tcommand::None;
    uint8_t typed = 0;     // a typed character (Windows-1250); such a record is no press
    // The key that was pressed, as content/controls.h numbers keys (a
    // keyboard key, a mouse button, a pad's button); 0 for a phone, a replay.
    uint32_t key = 0;
    bool operator==(const tinput&) const = default;
};

inline bool IsPress(const tinput& in) { return in.typed == 0; }

// Safe from any thread: the record joins the queue the main loop takes
// pushed input from, and the loop wakes up for it.
void PushInput(const tinput& in);
// The oldest pushed record, if any; the main loop's side of PushInput.
bool TakePushedInput(tinput& out);

// Throws away the key-downs and key-ups, typed characters, mouse buttons and
// pushed records that have arrived until now; input arriving later is kept.
// Everything else (the window being closed, uncovered or resized) stays
// queued. The window system's queue is left alone while it is not started,
// as in tests and the match runner.
void DropWaitingInput();

// The game stands still for `ms` on its clock (SleepMs), and what the
// players pressed meanwhile is dropped.
void WaitDroppingInput(uint32_t ms);
