// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Each writes its files under dir (ending with '/'), making folders as needed;
// throws std::runtime_error on failure.
void GeneratePictures(const std::string& dir);  // Gmx/, Graphics/, Menu/
void GenerateSounds(const std::string& dir);    // Sounds/
