// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings put to work: read at start, carried out on the window, the
// sound, the colours and the phones, and saved the moment one changes.

// Reads settings.ini and puts the settings in force (with the command line's
// overrides) before the window opens; tells the settings screen's changes to
// save themselves.
void StartWithSettings();
// The language of the settings (or of the system, when they name none) in
// force, with the menus' pictures in it; false when there are no texts in it.
bool ApplyLanguage();
// The effects' volume of the settings to the sound system.
void ApplyVolume();
