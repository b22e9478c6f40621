// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/padname.h"

#include "platform/cp1250.h"
#include "platform/gamepad.h"

// Builds the label afresh on each call, converting the Czech word only once.
std::string PadKeyName(int slot) {
    if (!PadConnected(slot)) return {};
    static const std::string word = W("Ovladač ");
    return word + std::to_string(slot);
}
