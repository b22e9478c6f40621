// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FFmpeg's libraries, with the more than a hundred they bring along, are
// loaded when the first clip is made instead of at every start of the game:
// the game calls them through forwarders of the same names (videolibs.cpp)
// that open the libraries on first use. A function of FFmpeg the clip
// writer starts to use needs its forwarder there, or the game does not link.
#include <string>

// Opens the libraries; false with the loader's reason when one is missing.
// Safe to call again; the forwarders call it themselves when nobody has.
bool LoadVideoLibraries(std::string& why);
