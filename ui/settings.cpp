// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings.h"

#include <algorithm>
#include <array>

#include "content/screens.h"
#include "content/settings.h"
#include "content/lang.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "ui/text.h"

namespace {
// The frame-rate caps offered in turn; a value from an edited file is shown as it is.
constexpr std::array<int32_t, 7> FrameRates{0, 20, 30, 50, 60, 120, 144};

// SettingsRow can be set from outside, so it is clamped before it is used as a row.
tsettingrow Row() { return tsettingrow(std::clamp<int32_t>(SettingsRow, 0, SettingRowCount - 1)); }

// Only marked for translation here; SettingValue looks it up in each language's own catalogue.
constexpr ttextid LanguageName = TrMarkC("language name", "English");

std::string YesNo(bool b) { return b ? TrC("setting", "yes") : TrC("setting", "no"); }

// The list must be in ascending order. The ends hold instead of wrapping, and a value not in the
// list moves to its neighbour: from 45, right gives 50 and left gives 30.
template <class T, size_t N>
T Next(const std::array<T, N>& list, T now, int step) {
    size_t at = 0;
    while (at < N && list[at] < now) ++at;
    if (step > 0) {
        // Only a value found in the list is stepped over; otherwise `at` already points to the
        // next larger one.
        if (at < N && list[at] == now) ++at;
        return list[std::min(at, N - 1)];
    }
    return at == 0 ? list[0] : list[at - 1];
}

std::vector<std::string> AddressChoices() {
    // The empty string stands for "found by the game". It also keeps the list from being empty, so
    // the modulo in Change never divides by zero.
    std::vector<std::string> list{std::string()};
    if (PhonesAddressChoices)
        for (const std::string& a : PhonesAddressChoices()) list.push_back(a);
    return list;
}

// One step of the row's value, left (-1) or right (+1).
void Change(int step) {
    tsettings& s = Settings;
    switch (Row()) {
    case tsettingrow::language: {
        std::vector<std::string> list{std::string()};
        for (const std::string& code : LanguagesAvailable()) list.push_back(code);
        // The search starts from the language in effect, the one on the screen. One not in the
        // list counts as the first entry, the system's language.
        auto at = std::find(list.begin(), list.end(), EffectiveSettings().language);
        const int n = int(list.size());
        const int i = at == list.end() ? 0 : int(at - list.begin());
        // Adding n keeps the remainder from going negative: with four entries, left from 0 gives
        // (0 + 4 - 1) % 4 = 3.
        s.language = list[size_t((i + n + step) % n)];
        SettingOverrides.language.reset();
        break;
    }
    case tsettingrow::volume:
        s.volume = std::clamp(s.volume + step, 0, VolumeSteps);
        break;
    case tsettingrow::screen:
        // There are two values, so either direction flips the one in effect.
        s.fullScreen = !EffectiveSettings().fullScreen;
        SettingOverrides.fullScreen.reset();
        // ToggleFullScreen flips whatever is there, so it is called only when the open window
        // differs from the new setting.
        if (GameWindowIsOpen() && IsFullScreen() != s.fullScreen) ToggleFullScreen();
        break;
    case tsettingrow::frameRate:
        s.frameRate = Next(FrameRates, EffectiveSettings().frameRate, step);
        SettingOverrides.frameRate.reset();
        break;
    case tsettingrow::nameTags:
        // Wraps through the three values; the added 3 makes a left step from 0 give 2.
        s.nameTags = tnametags((int(s.nameTags) + 3 + step) % 3);
        break;
    case tsettingrow::numbers: s.numbers = !s.numbers; break;
    case tsettingrow::colourBlind: s.colourBlind = !s.colourBlind; break;
    case tsettingrow::pauseOnPhoneDrop: s.pauseOnPhoneDrop = !s.pauseOnPhoneDrop; break;
    case tsettingrow::phonesAddress: {
        const std::vector<std::string> list = AddressChoices();
        auto at = std::find(list.begin(), list.end(), s.phonesHost);
        const int n = int(list.size());
        // A saved address that is no longer offered counts as the first entry, so right goes to
        // the first real address and left to the last.
        const int i = at == list.end() ? 0 : int(at - list.begin());
        s.phonesHost = list[size_t((i + n + step) % n)];
        SettingOverrides.phonesHost.reset();
        break;
    }
    case tsettingrow::phonesPort:
        // 0, any free port, closes the ring between 65535 and 1024: left from 1024 gives 0, and
        // left again gives 65535.
        if (s.phonesPort == 0)
            s.phonesPort = step > 0 ? 1024 : 65535;
        else if (s.phonesPort + step < 1024 || s.phonesPort + step > 65535)
            s.phonesPort = 0;
        else
            s.phonesPort += step;
        break;
    }
    // Runs after a step on any row, even one that changed nothing, such as volume 0 stepped left.
    SettingsChanged();
    // The volume is heard at once, at the level just set.
    if (Row() == tsettingrow::volume) PlaySound("MenuDown", 0);
}

// The port being typed: saved whenever what stands is a port the game takes.
std::string portTyped;
}  // namespace

// A new row needs a case here, in SettingValue and in Change, as well as a higher SettingRowCount.
std::string SettingLabel(tsettingrow row) {
    switch (row) {
    case tsettingrow::language: return TrC("setting", "Language");
    case tsettingrow::volume: return TrC("setting", "Effects' volume");
    case tsettingrow::screen: return TrC("setting", "Screen");
    case tsettingrow::frameRate: return TrC("setting", "Pictures a second");
    case tsettingrow::nameTags: return TrC("setting", "Names over the figures");
    case tsettingrow::numbers: return TrC("setting", "Numbers over the figures");
    case tsettingrow::colourBlind: return TrC("setting", "Colours for colour-blind players");
    case tsettingrow::pauseOnPhoneDrop: return TrC("setting", "Pause when a phone drops");
    case tsettingrow::phonesAddress: return TrC("setting", "Address for the phones");
    case tsettingrow::phonesPort: return TrC("setting", "Port for the phones");
    }
    return {};
}

std::string SettingValue(tsettingrow row) {
    // Shows the settings in effect, so an override appears in place of the saved value.
    const tsettings s = EffectiveSettings();
    switch (row) {
    case tsettingrow::language:
        // Each language by its own name, as its catalogue gives it.
        return s.language.empty() ? TrC("setting", "as the system") : TrIn(s.language, LanguageName);
    case tsettingrow::volume:
        if (s.volume == 0) return TrC("setting", "silence");
        // One bar for each level, so volume 3 starts with "|||".
        return std::string(size_t(s.volume), '|') + "  " + std::to_string(s.volume) + " / " + std::to_string(VolumeSteps);
    case tsettingrow::screen: return s.fullScreen ? TrC("setting", "full screen") : TrC("setting", "window");
    case tsettingrow::frameRate: return s.frameRate == 0 ? TrC("setting", "as the display") : std::to_string(s.frameRate);
    case tsettingrow::nameTags:
        return s.nameTags == tnametags::start ? TrC("setting", "the first three seconds")
             : s.nameTags == tnametags::always ? TrC("setting", "always") : TrC("setting", "never");
    case tsettingrow::numbers: return YesNo(s.numbers);
    case tsettingrow::colourBlind: return YesNo(s.colourBlind);
    case tsettingrow::pauseOnPhoneDrop: return YesNo(s.pauseOnPhoneDrop);
    case tsettingrow::phonesAddress: return s.phonesHost.empty() ? TrC("setting", "found by the game") : s.phonesHost;
    case tsettingrow::phonesPort:
        // Typed digits hide the saved port, even while they are too few to be one: "80_" stands
        // there with the old port still in force.
        if (!portTyped.empty()) return portTyped + "_";
        return s.phonesPort == 0 ? TrC("setting", "any free one") : std::to_string(s.phonesPort);
    }
    return {};
}

void BeginSettings() {
    // The row from the last visit is kept, only brought into range.
    SettingsRow = std::clamp<int32_t>(SettingsRow, 0, SettingRowCount - 1);
    portTyped.clear();
    Screen = ScrSettings;
}

void SettingsKey(const tinput& in) {
    MenuResult = 0;
    // MenuResult is already 0 here, so input that is not a press cannot leave an old result
    // standing.
    if (!IsPress(in)) return;
    const bool port = Row() == tsettingrow::phonesPort;
    switch (in.command) {
    // Only the typed text is dropped; changes made on this screen were already saved and stay.
    case tcommand::Back: portTyped.clear(); MenuResult = -1; return;
    case tcommand::Up:
        if (SettingsRow > 0) --SettingsRow;
        portTyped.clear();
        PlaySound("MenuUp", 0);
        return;
    case tcommand::Down:
        if (SettingsRow < SettingRowCount - 1) ++SettingsRow;
        portTyped.clear();
        PlaySound("MenuDown", 0);
        return;
    // The typed digits go first, or SettingValue would go on showing them instead of the stepped
    // port.
    case tcommand::Left: portTyped.clear(); Change(-1); return;
    case tcommand::Right:
    case tcommand::Confirm: portTyped.clear(); Change(+1); return;
    case tcommand::Erase:
        if (port && !portTyped.empty()) portTyped.pop_back();
        return;
    default: return;
    }
}

void SettingsChar(uint8_t ch) {
    // Five digits at most, and nothing but digits, so std::stol below can neither fail nor
    // overflow.
    if (Row() != tsettingrow::phonesPort || ch < '0' || ch > '9' || portTyped.size() >= 5) return;
    portTyped += char(ch);
    const long n = std::stol(portTyped);
    // Typing 8080 saves nothing at 8, 80 and 808, then saves at the fourth digit. A lone 0 is
    // taken as any free port.
    if ((n == 0 && portTyped == "0") || (n >= 1024 && n <= 65535)) {
        Settings.phonesPort = int32_t(n);
        SettingsChanged();
    }
}

void DrawSettings(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    canvas.Font.Bold = true;
    TextCanvas = &canvas;
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    DrawTextBox(TrC("screen", "Settings"), 48, 50, 0, 700, 90, 24, 2, 2, shadow, text);
    for (int r = 0; r < SettingRowCount; ++r) {
        // Rows are 44 pixels apart and the frame is 40 high, so neighbours stay clear of it. The
        // last row starts at 496 and its frame ends at 530, above the hint line.
        const int y = 100 + r * 44;
        const bool chosen = r == SettingsRow;
        if (chosen) {
            canvas.Pen.Width = 2;
            canvas.Pen.Color = RGBHex(0xE0E0A0);
            // With a clear brush, Rectangle draws only the outline; the solid brush is put back
            // for what follows.
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(40, y - 6, 760, y + 34);
            canvas.Brush.Style = bsSolid;
        }
        const TColor colour = chosen ? text : RGBHex(0xC0C0A0);
        DrawShadowText(60, y, SettingLabel(tsettingrow(r)), 14, 2, 2, shadow, colour);
        // The value starts at 430 and is fitted to 320 pixels, so it ends by 750, inside the
        // frame's right edge at 760.
        DrawShadowText(430, y, FitText(SettingValue(tsettingrow(r)), 14, 320), 14, 2, 2, shadow,
                       chosen ? RGBHex(0xC0FFA0) : colour);
    }
    DrawHintLine(canvas, Tr("ARROWS up and down choose      ARROWS left and right or ENTER change      ESC previous menu"));
}
