// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/controls.h"

#include "content/roster.h"
#include "platform/keys.h"

namespace {
tcommand CommandOf(uint16_t vk) {
    switch (vk) {
    case VK_UP: return tcommand::Up;
    case VK_DOWN: return tcommand::Down;
    case VK_LEFT: return tcommand::Left;
    case VK_RIGHT: return tcommand::Right;
    case VK_RETURN: return tcommand::Confirm;
    case VK_SPACE: return tcommand::Select;
    case VK_ESCAPE: return tcommand::Back;
    case VK_HOME: return tcommand::Home;
    case VK_END: return tcommand::End;
    case VK_BACK: return tcommand::Erase;
    case VK_DELETE: return tcommand::Delete;
    case 'J': return tcommand::Rename;
    case 'P': return tcommand::ChangeSide;
    case 'T': return tcommand::Phones;
    case 'R': return tcommand::WatchAgain;
    case 'O': return tcommand::Rematch;
    case 'F': return tcommand::Faster;
    default: return tcommand::None;
    }
}
}  // namespace

tinput KeyInput(uint16_t vk) {
    tinput in;
    in.source = vk == VK_MOUSE_LEFT || vk == VK_MOUSE_RIGHT ? tsource::Mouse : tsource::Keyboard;
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (PlayerKeys[slot] == vk) in.slot = slot;
    in.command = CommandOf(vk);
    return in;
}

tinput TypedInput(uint8_t ch) {
    tinput in;
    in.typed = ch;
    return in;
}
