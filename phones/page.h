// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page a phone gets: markup, style and script in one piece, built into
// the game, so nothing is loaded from anywhere else. It holds the texts of
// every language the game has and speaks the phone's own, else the game's.
#include <string>

std::string PhonePageHtml();
