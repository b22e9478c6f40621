// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures on the floor: which frame shows a pose, the owner-coloured
// palettes every character carries, and drawing a figure and its shadow.
#include <cstdint>
#include <memory>

#include "Draw/UPic.h"
#include "gfx/surface.h"
#include "world/chars.h"

// A frame of a sprite set into a 16-bit picture; an 8-bit or missing
// picture gets nothing.
inline void DrawGmxFrame(TBitmap* picture, int32_t x, int32_t y, const tpal16* pal, int32_t frame, const tgmx* set) {
    if (!picture || picture->PixelFormat() != pf16bit || picture->Width() <= 0 || picture->Height() <= 0) return;
    DrawGmxFrame(tpixels16{picture->ScanLine(0), picture->RowStep(), picture->Width(), picture->Height()}, x, y, pal,
                 frame, set);
}

// Entries 1 to 24 of a figure palette are the owner's colour, darkest first.
inline constexpr int OwnerRampFirst = 1, OwnerRampCount = 24;

// Standing sets: 72 steps of 5 degrees for each standing leg.
constexpr int32_t StandFrame(int32_t legAngle, int32_t pivotLeg) {
    return legAngle / 50 + (pivotLeg == 1 ? 1 : 73);
}
// The standing pose a step's picture shows for a leg angle: the middle of
// its five degrees.
constexpr int32_t ShownStandAngle(int32_t legAngle) { return legAngle / 50 * 50 + 25; }
// The poses between steps, one degree apart; the frame of angle 50k + 25
// is the standing set's frame of that angle.
constexpr int32_t BetweenFrame(int32_t shownAngle, int32_t pivotLeg) {
    return shownAngle / 10 + (pivotLeg == 1 ? 1 : 361);
}
// Fallen sets: 18 steps of 20 degrees; lying on the other leg turns him round.
constexpr int32_t FallFrame(int32_t legAngle, int32_t pivotLeg) {
    return (pivotLeg == 1 ? legAngle / 200 : (legAngle / 200 + 9) % 18) + 1;
}

// Every figure's own standing and fallen palettes in his colour, by his
// index: drawing data beside the match, filled when a figure is made.
struct tcharpalettes {
    std::shared_ptr<tpal16> stand, fall;
};
inline OneBased<tcharpalettes, MaxChars> CharPalettes;
// Gives figure `index` (of kind 1 police or 2 crook) his palettes in `colour`.
void TintCharacterPalettes(int32_t index, int32_t kind, TColor colour);

// Both draw into BackBitmap: standing at the standing foot, fallen at the
// pelvis. A shown angle (0 to 3599) picks the standing pose one degree
// apart, between two steps; without it (-1) the pose is the leg angle's.
void DrawFigure(const tchar& ch, int32_t shownAngle = -1);
void DrawFigureShadow(const tchar& ch, int32_t shownAngle = -1);
