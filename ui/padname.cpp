// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/padname.h"

#include "content/lang.h"
#include "phones/seated.h"

namespace {
// Whether a pad other than `except` is connected and plays `slot`.
bool OtherPadHolds(int slot, int except) {
    for (int n = 1; n <= MaxPads; ++n)
        if (n != except && PadSlots[n] == slot && PadConnected(n)) return true;
    return false;
}

int TakeSlotForPad(int pad) {
    OneBased<bool, SlotCount> held, switchedOn;
    for (int s = 1; s <= SlotCount; ++s) {
        held[s] = PhoneSeated(s) || OtherPadHolds(s, pad);
        switchedOn[s] = PlayerDefs[s].active;
    }
    const int slot = LowestFreeSlot(held, switchedOn);
    if (slot == 0) return 0;
    // A pad unplugged while it played this slot will not find it again.
    for (int n = 1; n <= MaxPads; ++n)
        if (PadSlots[n] == slot) PadSlots[n] = 0;
    PadSlots[pad] = slot;
    return slot;
}
}  // namespace

int LowestFreeSlot(const OneBased<bool, SlotCount>& held, const OneBased<bool, SlotCount>& switchedOn) {
    for (int s = 1; s <= SlotCount; ++s)
        if (!held[s] && !switchedOn[s]) return s;
    for (int s = 1; s <= SlotCount; ++s)
        if (!held[s]) return s;
    return 0;
}

int PadHoldingSlot(int slot) {
    if (slot < 1 || slot > SlotCount) return 0;
    for (int n = 1; n <= MaxPads; ++n)
        if (PadSlots[n] == slot && PadConnected(n)) return n;
    return 0;
}

tinput PadPlays(tinput in, bool takeSlot) {
    if (in.source != tsource::Pad || !IsPress(in) || in.command != tcommand::None) return in;
    const int pad = in.device;
    if (pad < 1 || pad > MaxPads) {
        in.slot = 0;
        return in;
    }
    int slot = PadSlots[pad];
    // A slot a phone took while this pad was away is the phone's now.
    if (takeSlot && (slot == 0 || PhoneSeated(slot) || OtherPadHolds(slot, pad))) slot = TakeSlotForPad(pad);
    in.slot = slot;
    return in;
}

std::string PadKeyName(int slot) {
    if (PhoneHere(slot)) return Tr("Phone");
    const int pad = PadHoldingSlot(slot);
    if (pad == 0) return {};
    return Fill(Tr("Pad {number}"), {{"number", std::to_string(pad)}});
}
