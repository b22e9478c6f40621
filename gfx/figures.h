// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures on the floor: which frame shows a pose, the owner-coloured
// palettes every character carries, and drawing a figure and its shadow.
#include <cstdint>

#include "world/chars.h"

// Entries 1 to 24 of a figure palette are the owner's colour, darkest first.
inline constexpr int OwnerRampFirst = 1, OwnerRampCount = 24;

// Standing sets: 72 steps of 5 degrees for each standing leg.
constexpr int32_t StandFrame(int32_t legAngle, int32_t pivotLeg) {
    return legAngle / 50 + (pivotLeg == 1 ? 1 : 73);
}
// Fallen sets: 18 steps of 20 degrees; lying on the other leg turns him round.
constexpr int32_t FallFrame(int32_t legAngle, int32_t pivotLeg) {
    return (pivotLeg == 1 ? legAngle / 200 : (legAngle / 200 + 9) % 18) + 1;
}

// Gives the character his own standing and fallen palettes in his colour.
void TintCharacterPalettes(tchar& ch);

// Both draw into BackBitmap: standing at the standing foot, fallen at the pelvis.
void DrawFigure(const tchar& ch);
void DrawFigureShadow(const tchar& ch);
