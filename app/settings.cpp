// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/lang.h"
#include "content/roster.h"
#include "content/screens.h"
#include "content/settings.h"
#include "phones/server.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "sound/system.h"
#include "platform/errorbox.h"
#include "ui/UGrMenu.h"
#include "ui/settings.h"
#include "ui/setup.h"

namespace {
// The game's own level lifts the quietest effects by 10 dB; every step down
// takes 3 dB off, and the last one is silence.
int32_t MasterVolume(int32_t step) {
    if (step >= VolumeSteps) return 1000;
    if (step <= 0) return AudioVolumeMin;
    return 1000 - (VolumeSteps - step) * 300;
}

void SaveNow() { SaveSettings(SettingsFilePath()); }

// The language the settings asked for when it was last put in force.
std::string shownLanguage;

// The computer's own IPv4 addresses, loopback last, to offer the phones.
std::vector<std::string> OwnAddresses() {
    std::vector<std::string> out, loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) continue;
        std::vector<std::string>& to = (i->ifa_flags & IFF_LOOPBACK) ? loopback : out;
        if (std::find(to.begin(), to.end(), text) == to.end()) to.push_back(text);
    }
    freeifaddrs(list);
    out.insert(out.end(), loopback.begin(), loopback.end());
    return out;
}

// Everything but the window, which the settings screen switches itself.
void PutInForce() {
    const tsettings s = EffectiveSettings();
    ApplyVolume();
    UsePlayerColours(s.colourBlind);
    PhonesHostChosen = s.phonesHost;
    PhonesPortChosen = s.phonesPort;
    SetFrameRateCap(s.frameRate);
}

void TakeEffectAndSave() {
    PutInForce();
    if (EffectiveSettings().language != shownLanguage) ApplyLanguage();
    SaveNow();
}
}  // namespace

bool ApplyLanguage() {
    const std::string wanted = EffectiveSettings().language;
    shownLanguage = wanted;
    const bool ok = SetLanguage(wanted.empty() ? LanguageFromEnvironment([](const char* n) -> const char* {
        return std::getenv(n);
    })
                                               : wanted);
    // The pictures in the new language; every menu keeps its highlight.
    const int32_t menuOnShow = CurrentMenu;
    const auto menus = Menus;
    try {
        LoadMenus();
        for (int m = 1; m <= Menus.size(); ++m) Menus[m].selected = menus[m].selected;
        CurrentMenu = menuOnShow;
    } catch (const DataFileError& e) {
        // The pictures of before stay; the game speaks on.
        std::fprintf(stderr, "hlidka: %s\n", e.what());
    }
    return ok;
}

void ApplyVolume() {
    if (SoundSystem) SoundSystem->SetMasterVolume(MasterVolume(EffectiveSettings().volume));
}

void StartWithSettings() {
    // The settings are read once, when the language is chosen at start.
    PutInForce();
    shownLanguage = EffectiveSettings().language;
    SetStartWindowed(!EffectiveSettings().fullScreen);
    SettingsChangedHook = TakeEffectAndSave;
    PhonesAddressChoices = OwnAddresses;
    HeldKeysSource = HeldKeyCodes;
}

