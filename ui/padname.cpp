// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/padname.h"

#include "content/lang.h"
#include "phones/seated.h"
#include "platform/cp1250.h"
#include "platform/gamepad.h"

std::string PadKeyName(int slot) {
    if (PhoneSeated(slot)) {
        return Tr("Phone");
    }
    if (!PadConnected(slot)) return {};
    return Fill(Tr("Pad {number}"), {{"number", std::to_string(slot)}});
}
