// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page a phone gets: markup, style and script in one piece, built into
// the game, so nothing is loaded from anywhere else and nothing from disk.
#include <string>

const std::string& PhonePageHtml();
