// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/figures.h"

#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "gfx/projection.h"
#include "gfx/surface.h"

void TintCharacterPalettes(tchar& ch) {
    const bool cop = ch.kind == 1;
    ch.standPal = CopyPal16(cop ? CopPal.get() : CrookPal.get());
    ch.fallPal = CopyPal16(cop ? CopFallPal.get() : CrookFallPal.get());
    TintPalette(ch.standPal.get(), OwnerRampFirst, OwnerRampCount, 1.0, ch.colour);
    TintPalette(ch.fallPal.get(), OwnerRampFirst, OwnerRampCount, 1.0, ch.colour);
}

namespace {
void DrawPose(const tchar& ch, const tgmx* standSet, const tgmx* fallSet, const tpal16* standPal,
              const tpal16* fallPal) {
    if (ch.active) {
        const tscreenpos at = WorldToScreen(ch.pivotX, ch.pivotY, 0);
        DrawGmxFrame(BackBitmap, at.x, at.y, standPal, StandFrame(ch.legAngle, ch.pivotLeg), standSet);
    } else {
        const tscreenpos at = WorldToScreen(ch.pelvis.x, ch.pelvis.y, 0);
        DrawGmxFrame(BackBitmap, at.x, at.y, fallPal, FallFrame(ch.legAngle, ch.pivotLeg), fallSet);
    }
}
}  // namespace

void DrawFigure(const tchar& ch) {
    const bool cop = ch.kind == 1;
    DrawPose(ch, cop ? CopSet.get() : CrookSet.get(), cop ? CopFallSet.get() : CrookFallSet.get(), ch.standPal.get(),
             ch.fallPal.get());
}

void DrawFigureShadow(const tchar& ch) {
    const bool cop = ch.kind == 1;
    DrawPose(ch, cop ? CopShadowSet.get() : CrookShadowSet.get(),
             cop ? CopFallShadowSet.get() : CrookFallShadowSet.get(), ShadowPal.get(), ShadowPal.get());
}
