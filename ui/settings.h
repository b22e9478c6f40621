// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings screen: one row a setting, Up and Down to choose the row,
// Left and Right (or Enter) to change it. A change is put in force and saved
// at once (SettingsChanged); Esc goes back to the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "platform/input.h"

enum class tsettingrow : uint8_t {
    language, volume, screen, frameRate, nameTags, numbers, colourBlind, pauseOnPhoneDrop, phonesAddress, phonesPort
};
constexpr int SettingRowCount = 10;

inline int32_t SettingsRow = 0;  // 0-based, into the rows above

// The addresses the phones can be offered besides "found by the game"
// (the computer's own IPv4 addresses); the game sets it, tests give their own.
inline std::vector<std::string> (*PhonesAddressChoices)() = nullptr;

void BeginSettings();
// A press on the settings screen; MenuResult -1 when it is left.
void SettingsKey(const tinput& in);
// A typed digit goes into the port.
void SettingsChar(uint8_t ch);
void DrawSettings(TCanvas& canvas);
// The row's label and value as the screen shows them (Windows-1250).
std::string SettingLabel(tsettingrow row);
std::string SettingValue(tsettingrow row);
