// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include "content/roster.h"
#include "content/settings.h"
#include "phones/server.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "sound/system.h"

namespace {
// The game's own level lifts the quietest effects by 10 dB; every step down
// takes 3 dB off, and the last one is silence.
int32_t MasterVolume(int32_t step) {
    if (step >= VolumeSteps) return 1000;
    if (step <= 0) return AudioVolumeMin;
    return 1000 - (VolumeSteps - step) * 300;
}

void ApplyAll(bool windowOpen) {
    const tsettings s = EffectiveSettings();
    ApplyVolume();
    UsePlayerColours(s.colourBlind);
    PhonesHostChosen = s.phonesHost;
    PhonesPortChosen = s.phonesPort;
    SetFrameRateCap(s.frameRate);
    if (!windowOpen)
        SetStartWindowed(!s.fullScreen);
    else if (IsFullScreen() != s.fullScreen)
        ToggleFullScreen();
}

void SaveNow() { SaveSettings(SettingsFilePath()); }
}  // namespace

void ApplyVolume() {
    if (SoundSystem) SoundSystem->SetMasterVolume(MasterVolume(EffectiveSettings().volume));
}

void StartWithSettings() {
    LoadSettings(SettingsFilePath());
    ApplyAll(false);
    SettingsChangedHook = SaveNow;
}

void SettingsTakeEffect() {
    ApplyAll(GameWindowIsOpen());
    SaveNow();
}
