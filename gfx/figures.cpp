// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/figures.h"

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/projection.h"
#include "gfx/surface.h"

// Each figure gets fresh copies before tinting, so his colour never reaches the shared palettes or
// another figure's; tinting again starts from the untinted ones. An index outside 1 to MaxChars is
// ignored.
void TintCharacterPalettes(int32_t index, int32_t kind, TColor colour) {
    if (index < 1 || index > MaxChars) return;
    const bool cop = kind == 1;
    tcharpalettes& p = CharPalettes[index];
    p.stand = CopyPal16(cop ? CopPal.get() : CrookPal.get());
    p.fall = CopyPal16(cop ? CopFallPal.get() : CrookFallPal.get());
    TintPalette(p.stand.get(), OwnerRampFirst, OwnerRampCount, 1.0, colour);
    TintPalette(p.fall.get(), OwnerRampFirst, OwnerRampCount, 1.0, colour);
}

namespace {
// An index out of range yields the empty pair, so DrawPose gets null palettes instead of reading
// past CharPalettes; it is static because a reference is returned.
const tcharpalettes& Palettes(const tchar& ch) {
    static const tcharpalettes none;
    return ch.index >= 1 && ch.index <= MaxChars ? CharPalettes[ch.index] : none;
}

struct tfiguresets {
    const tgmx *stand, *fall, *between;
    const tpal16 *standPal, *fallPal;
};

void DrawPose(const tchar& ch, const tfiguresets& sets, int32_t shownAngle) {
    if (ch.active) {
        const tscreenpos at = WorldToScreen(ch.pivotX, ch.pivotY, 0);
        // The range keeps BetweenFrame within 1 to 720. Angle 1234 on leg 1 gives frame 124 here,
        // but frame 25 from the five-degree set below.
        if (sets.between && shownAngle >= 0 && shownAngle < 3600)
            DrawGmxFrame(BackBitmap, at.x, at.y, sets.standPal, BetweenFrame(shownAngle, ch.pivotLeg), sets.between);
        else
            DrawGmxFrame(BackBitmap, at.x, at.y, sets.standPal, StandFrame(ch.legAngle, ch.pivotLeg), sets.stand);
    } else {
        const tscreenpos at = WorldToScreen(ch.pelvis.x, ch.pelvis.y, 0);
        // Leg angle 1234 gives frame 7 on leg 1, and 16 on the other.
        DrawGmxFrame(BackBitmap, at.x, at.y, sets.fallPal, FallFrame(ch.legAngle, ch.pivotLeg), sets.fall);
    }
}
}  // namespace

void DrawFigure(const tchar& ch, int32_t shownAngle) {
    const bool cop = ch.kind == 1;
    // The order must follow the fields of tfiguresets: swapped sets of one type would still
    // compile.
    DrawPose(ch,
             {cop ? CopSet.get() : CrookSet.get(), cop ? CopFallSet.get() : CrookFallSet.get(),
              cop ? CopBetweenSet.get() : CrookBetweenSet.get(), Palettes(ch).stand.get(), Palettes(ch).fall.get()},
             shownAngle);
}

void DrawFigureShadow(const tchar& ch, int32_t shownAngle) {
    const bool cop = ch.kind == 1;
    // Going through DrawPose with the same angles keeps the shadow on its figure's frame number,
    // so the shadow sets must be numbered alike.
    DrawPose(ch,
             {cop ? CopShadowSet.get() : CrookShadowSet.get(),
              cop ? CopFallShadowSet.get() : CrookFallShadowSet.get(),
              cop ? CopBetweenShadowSet.get() : CrookBetweenShadowSet.get(), ShadowPal.get(), ShadowPal.get()},
             shownAngle);
}
