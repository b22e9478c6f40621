// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own screen flow with its real match, the screens standing in:
// nothing is drawn but the off-screen picture, nothing is heard, and the
// room carousel takes the room it shows at once.
#include <memory>
#include <string>

#include "app/UZobr.h"
#include "content/screens.h"
#include "sound/sound.h"

inline void QuietFlow() {
    BackPicture = std::make_unique<TBitmap>(800, 600, pf16bit);
    BackBitmap = BackPicture.get();
    BackCanvas = &BackPicture->Canvas();
    SetPlaySoundHook([](const std::string&, int) {});
    InstallFlow();
    FlowCalls.present = [] {};
    FlowCalls.paintBlack = [] {};
    FlowCalls.drawResults = [](TCanvas&, int, int, int) {};
    FlowCalls.drawVersusResults = [](TCanvas&) {};
    FlowCalls.drawDecisionBanner = [](TCanvas&, bool) {};
    FlowCalls.drawScene = [] {};
    FlowCalls.drawStatus = [] {};
    FlowCalls.stepRoomCarousel = [] {};
    FlowCalls.drawRoomChoice = [](TCanvas&) {};
    FlowCalls.roomChoiceKey = [](const tinput&) { MenuResult = 1; };
}
