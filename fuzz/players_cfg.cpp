// SPDX-License-Identifier: GPL-3.0-or-later
// players.cfg: read it over the defaults, show the set-up screen, build a
// team key, then save it and read the saved text back: the second reading
// must be sound and give the same roster.
#include <algorithm>
#include <memory>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "platform/paths.h"
#include "ui/setup.h"
#include "ui/UHiScore.h"
#include "world/match.h"

namespace {
TBitmap picture(800, 600, pf16bit);

void DrawSetupScreen() {
    GameMode = 7;
    SetupSlot = 0;
    DrawPlayerSetup(picture.Canvas(), picture);
    // The screen colours the figures with palettes of its own, new for every
    // drawing; the frames coloured with them go with them. Memory an input
    // leaves behind makes libFuzzer search the whole heap for a leak.
    CopSet->coloured = {};
    CrookSet->coloured = {};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDataDir(FuzzGameDir);
    LoadFigureSets();
    // Every character a name may hold, drawn once: the glyphs are kept from
    // then on, and a new one would look like a leak.
    std::string all;
    for (int c = 32; c < 256; ++c)
        if (c != '+' && c != 127) all += char(c);
    for (size_t at = 0; at < all.size(); at += SlotCount * MaxNameLength) {
        InitRoster();
        for (int i = 1; i <= SlotCount; ++i) {
            PlayerDefs[i].active = true;
            PlayerDefs[i].name = all.substr(std::min(all.size(), at + size_t(i - 1) * MaxNameLength), MaxNameLength);
            if (PlayerDefs[i].name.empty()) PlayerDefs[i].name = "x";
        }
        DrawSetupScreen();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxRosterBytes) return 0;  // the game refuses such a file unread
    InitRoster();
    const bool sound = ParseRoster(FuzzBytes(data, size)).empty();
    for (int i = 1; i <= SlotCount; ++i) {
        const std::string& name = PlayerDefs[i].name;
        FUZZ_CHECK(!name.empty() && name.size() <= size_t(MaxNameLength));
        FUZZ_CHECK(std::none_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 32 || c == '+'; }));
    }
    FUZZ_CHECK(!SoloName.empty() && SoloName.size() <= size_t(MaxNameLength));

    // Drawing the whole screen costs a hundred readings. Every name the game
    // can show can come in a sound file, so drawing only the sound ones still
    // shows every kind of name.
    if (sound) DrawSetupScreen();
    int32_t players = 0;
    std::string key;
    BuildPlayersKey(players, key);

    const std::string first = RosterText();
    InitRoster();
    FUZZ_CHECK(ParseRoster(first).empty());
    FUZZ_CHECK(RosterText() == first);
    return 0;
}
