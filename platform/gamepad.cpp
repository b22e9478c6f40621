// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>


namespace {
// A stick or trigger counts as pressed past half way and as let go only
// below a quarter, so a shaky thumb near the edge does not press twice.
constexpr int PressAt = 16384, ReleaseBelow = 8192;

int8_t Direction(int8_t was, int value) {
    if (value >= PressAt) return 1;
    if (value <= -PressAt) return -1;
    if (was != 0 && std::abs(value) >= ReleaseBelow) return was;
    return 0;
}

bool Pulled(bool was, int value) { return value >= PressAt || (was && value >= ReleaseBelow); }

bool Command(int n, int button, tcommand command, tinput* out) {
    *out = tinput{tsource::Pad, n, 0, command, 0, PadKeyCode(n, button)};
    return true;
}

bool SlotPress(int n, int button, int slotCount, tinput* out) {
    if (n < 1 || n > slotCount) return false;
    *out = tinput{tsource::Pad, n, n, tcommand::None, 0, PadKeyCode(n, button)};
    return true;
}

// The controllers opened by OpenPad, by pad number.
OneBased<SDL_GameController*, MaxPads> controllers;
bool started = false;

void AttachVirtualPads() {
    const char* wanted = std::getenv("HLIDKA_VIRTUAL_PADS");
    if (!wanted) return;
    int n = std::clamp(std::atoi(wanted), 0, MaxPads);
    for (int i = 0; i < n; ++i)
        if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0) < 0)
            break;
}
}  // namespace

int AddPad(tpads& pads, int32_t id) {
    if (int n = PadNumberOf(pads, id)) return n;
    for (int n = 1; n <= MaxPads; ++n) {
        if (pads[n].id != -1) continue;
        pads[n] = tpad{};
        pads[n].id = id;
        return n;
    }
    return 0;
}

int RemovePad(tpads& pads, int32_t id) {
    int n = PadNumberOf(pads, id);
    if (n) pads[n] = tpad{};
    return n;
}

int PadNumberOf(const tpads& pads, int32_t id) {
    if (id < 0) return 0;
    for (int n = 1; n <= MaxPads; ++n)
        if (pads[n].id == id) return n;
    return 0;
}

bool PadConnected(int n) { return n >= 1 && n <= MaxPads && Pads[n].id != -1; }

// SDL's A, B, X and Y are the south, east, west and north buttons (see StartPads).
bool PadButtonInput(PadUse use, int n, int button, int slotCount, tinput* out) {
    if (n < 1) return false;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_START: return Command(n, button, tcommand::Confirm, out);
    case SDL_CONTROLLER_BUTTON_BACK: return Command(n, button, tcommand::Back, out);
    default: break;
    }
    if (use == PadUse::Players) {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return SlotPress(n, button, slotCount, out);
        default: return false;
        }
    }
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Command(n, button, tcommand::Confirm, out);
    case SDL_CONTROLLER_BUTTON_B: return Command(n, button, tcommand::Back, out);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Command(n, button, tcommand::Up, out);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Command(n, button, tcommand::Down, out);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Command(n, button, tcommand::Left, out);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Command(n, button, tcommand::Right, out);
    default: return false;
    }
}

bool PadAxisInput(PadUse use, int n, tpad& pad, int axis, int value, int slotCount, tinput* out) {
    // The direction is followed on every screen, so a stick already held over
    // when the screen changes does not press anything on the new one.
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: {
        int8_t& dir = axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY;
        const int8_t now = Direction(dir, value);
        const bool moved = now != dir && now != 0;
        dir = now;
        if (!moved || use != PadUse::Menus || n < 1) return false;
        // A stick is no key a player can take: it only drives the menus.
        tcommand command = axis == SDL_CONTROLLER_AXIS_LEFTX ? (now < 0 ? tcommand::Left : tcommand::Right)
                                                             : (now < 0 ? tcommand::Up : tcommand::Down);  // the stick's y grows downwards
        *out = tinput{tsource::Pad, n, 0, command, 0, 0};
        return true;  // the stick's y grows downwards
    }
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        bool& was = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? pad.leftTrigger : pad.rightTrigger;
        const bool now = Pulled(was, value);
        const bool pressed = now && !was;
        was = now;
        const int button = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? PadTriggerLeft : PadTriggerRight;
        return pressed && use == PadUse::Players && SlotPress(n, button, slotCount, out);
    }
    default: return false;
    }
}

const char* PadButtonLabel(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LS";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RS";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Right";
    case PadTriggerLeft: return "LT";
    case PadTriggerRight: return "RT";
    default: return "";
    }
}

bool IsPadMenuButton(int button) {
    return button == SDL_CONTROLLER_BUTTON_START || button == SDL_CONTROLLER_BUTTON_BACK;
}

void AddHeldPadKeys(std::vector<uint32_t>& out) {
    for (int n = 1; n <= MaxPads; ++n) {
        SDL_GameController* c = controllers[n];
        if (!c) continue;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) out.push_back(PadKeyCode(n, b));
        if (Pads[n].leftTrigger) out.push_back(PadKeyCode(n, PadTriggerLeft));
        if (Pads[n].rightTrigger) out.push_back(PadKeyCode(n, PadTriggerRight));
    }
}

bool StartPads() {
    if (started) return true;
    // Buttons go by where they sit, not by the letters printed on them: on a
    // pad whose A is on the right, south is still the button at the bottom.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    // The raw joystick events stay switched on: SDL makes the controller
    // events out of them.
    AttachVirtualPads();
    return true;
}

void StopPads() {
    if (!started) return;
    for (int n = 1; n <= MaxPads; ++n) {
        if (controllers[n]) SDL_GameControllerClose(controllers[n]);
        controllers[n] = nullptr;
        Pads[n] = tpad{};
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

int OpenPad(int deviceIndex) {
    if (!started) return 0;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return 0;
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (int n = PadNumberOf(Pads, id)) {
        // Opened twice (announced again): SDL counts the opens, so give this one back.
        SDL_GameControllerClose(c);
        return n;
    }
    const int n = AddPad(Pads, id);
    if (n == 0) {
        SDL_GameControllerClose(c);
        return 0;
    }
    controllers[n] = c;
    return n;
}

void ClosePad(int32_t id) {
    const int n = RemovePad(Pads, id);
    if (n == 0) return;
    if (controllers[n]) SDL_GameControllerClose(controllers[n]);
    controllers[n] = nullptr;
}
