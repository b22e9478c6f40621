// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a group sets once and finds again at the next start: the volume, full
// screen or window, the frame-rate cap, the name tags and numbers over the
// figures, the colours, pausing when a phone drops, where the phones listen,
// and each player's own key. Kept in $XDG_CONFIG_HOME/hlidka/settings.ini
// (~/.config/hlidka/), a commented "name = value" file a person may edit:
// on every save the lines the game does not know, and every comment, stay
// where they were. The game writes the file only when a setting changes, so
// a group that never touches them never finds one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/onebased.h"
#include "platform/paths.h"

constexpr int SettingsSlots = 10;
// A settings file is a few dozen short lines; a larger one is not ours.
constexpr size_t MaxSettingsBytes = 64 * 1024;

enum class tnametags : uint8_t { start, always, never };

// Volume steps of 3 dB each: a person hears every one. 10 is the game's own
// level, 0 is silence.
constexpr int32_t VolumeSteps = 10;
constexpr int32_t MaxFrameRate = 1000;

struct tsettings {
    std::string language;            // a catalogue's code ("cs", "en"); empty: the environment's
    int32_t volume = VolumeSteps;
    bool fullScreen = true;
    int32_t frameRate = 0;           // 0: every refresh of the display
    tnametags nameTags = tnametags::start;
    bool numbers = false;            // each figure's slot number over its head
    bool colourBlind = false;        // the slot colours told apart by every eye
    bool pauseOnPhoneDrop = false;
    std::string phonesHost;          // empty: the computer's own address, found by the game
    int32_t phonesPort = 0;          // 0: any free port
    // Each slot's key as a key code of content/controls.h; 0 is the slot's own default.
    OneBased<uint32_t, SettingsSlots> keys{};
    bool operator==(const tsettings&) const = default;
};

// The settings as the file has them (or the defaults): what the settings
// screen shows and saves.
inline tsettings Settings;

// What the command line sets for this run only; never saved.
struct tsettingoverrides {
    std::optional<bool> fullScreen;
    std::optional<int32_t> frameRate;
    std::optional<std::string> phonesHost;
    std::optional<std::string> language;
};
inline tsettingoverrides SettingOverrides;
// The settings in force: the file's, with this run's overrides over them.
tsettings EffectiveSettings();

// $XDG_CONFIG_HOME/hlidka/settings.ini, or ~/.config/hlidka/settings.ini when
// it is unset or not an absolute path; empty when no home folder is known.
std::string SettingsFilePath();

// The file's text as read: every line, so a save can keep what it does not know.
struct tsettingsfile {
    std::vector<std::string> lines;
    bool damaged = false;  // not a text of "name = value" lines: kept aside at the next save
};
inline tsettingsfile SettingsFile;

// Reads text over the defaults into out. Every value out of range or
// unreadable is named in the returned complaints (empty: a sound file) and
// its default stays; a line that is neither a comment nor "name = value"
// marks the file damaged.
std::string ParseSettings(const std::string& text, tsettings& out, tsettingsfile& file);
// The file's new text: the lines read, each known setting's line carrying its
// value now, the settings the file lacked added at the end.
std::string SettingsText(const tsettings& s, const tsettingsfile& file);

// Called by whatever changed Settings (the settings screen, a key taken on
// the set-up): the game saves them here; tests leave it unset.
inline void (*SettingsChangedHook)() = nullptr;
inline void SettingsChanged() {
    if (SettingsChangedHook) SettingsChangedHook();
}

// Reads the file into Settings and SettingsFile. A missing file leaves the
// defaults quietly; anything else wrong is said on standard error, once, and
// the defaults stand for what could not be read.
bool LoadSettings(const std::string& path = SettingsFilePath());
// Writes Settings now, through a new file renamed over the old one; a damaged
// file is kept aside as settings.ini.damaged (.damaged.1, ...). On failure
// says so on standard error and returns false.
bool SaveSettings(const std::string& path = SettingsFilePath());
// The same for any settings and file lines; touches no global.
tsaveresult SaveSettingsText(const std::string& text, const std::string& path);
