// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/figures.h"

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/projection.h"
#include "gfx/surface.h"

// Colours a character and draws him or his shadow. The figure is drawn with the palettes stored in
// the character, so they have to be tinted before the first draw and again after a change of
// colour; shadows use the shared ShadowPal instead. Kind 1 selects the cop sets, any other kind
// the crook sets, and DrawPose then applies the same rules of position and pose to both.
void TintCharacterPalettes(tchar& ch) {
    const bool cop = ch.kind == 1;
    ch.standPal = CopyPal16(cop ? CopPal.get() : CrookPal.get());
    ch.fallPal = CopyPal16(cop ? CopFallPal.get() : CrookFallPal.get());
    TintPalette(ch.standPal.get(), OwnerRampFirst, OwnerRampCount, 1.0, ch.colour);
    TintPalette(ch.fallPal.get(), OwnerRampFirst, OwnerRampCount, 1.0, ch.colour);
}

namespace {
struct tfiguresets {
    const tgmx *stand, *fall, *between;
    const tpal16 *standPal, *fallPal;
};

void DrawPose(const tchar& ch, const tfiguresets& sets, int32_t shownAngle) {
    if (ch.active) {
        const tscreenpos at = WorldToScreen(ch.pivotX, ch.pivotY, 0);
        // The one-degree set is used only when it is loaded and the angle is in range; otherwise
        // the five-degree pose of legAngle stands in. Angle 1234 gives frame 124 on leg 1 and 484
        // on the other.
        if (sets.between && shownAngle >= 0 && shownAngle < 3600)
            DrawGmxFrame(BackBitmap, at.x, at.y, sets.standPal, BetweenFrame(shownAngle, ch.pivotLeg), sets.between);
        else
            DrawGmxFrame(BackBitmap, at.x, at.y, sets.standPal, StandFrame(ch.legAngle, ch.pivotLeg), sets.stand);
    } else {
        const tscreenpos at = WorldToScreen(ch.pelvis.x, ch.pelvis.y, 0);
        DrawGmxFrame(BackBitmap, at.x, at.y, sets.fallPal, FallFrame(ch.legAngle, ch.pivotLeg), sets.fall);
    }
}
}  // namespace

void DrawFigure(const tchar& ch, int32_t shownAngle) {
    const bool cop = ch.kind == 1;
    DrawPose(ch,
             {cop ? CopSet.get() : CrookSet.get(), cop ? CopFallSet.get() : CrookFallSet.get(),
              cop ? CopBetweenSet.get() : CrookBetweenSet.get(), ch.standPal.get(), ch.fallPal.get()},
             shownAngle);
}

void DrawFigureShadow(const tchar& ch, int32_t shownAngle) {
    const bool cop = ch.kind == 1;
    DrawPose(ch,
             {cop ? CopShadowSet.get() : CrookShadowSet.get(),
              cop ? CopFallShadowSet.get() : CrookFallShadowSet.get(),
              cop ? CopBetweenShadowSet.get() : CrookBetweenShadowSet.get(), ShadowPal.get(), ShadowPal.get()},
             shownAngle);
}
