// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who is who at the start: for the first seconds of a room every player's
// figure carries his name over its head, in his colour, so that each finds
// himself in the crowd before the play carries him off.
#include <array>
#include <cstdint>
#include <string>

#include "content/roster.h"
#include "gfx/surface.h"
#include "world/chars.h"

// Three seconds of world steps from the start of the room in play.
constexpr int32_t NameTagTicks = 3 * 18;
bool NameTagsShown();

struct tnametag {
    int32_t slot = 0;
    std::string text;  // UTF-8, as drawn
    TRect box;         // where the text goes, its top-left the text's
};
// The tags of this moment, one per player with a figure on the floor, each
// over its head or, where it would cover another tag, moved up above that
// one; measured on TextCanvas. Returns how many.
int32_t PlaceNameTags(std::array<tnametag, SlotCount>& out);
// On TextCanvas, over the scene and under the status lines and panels.
void DrawNameTags();
