// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The launcher icons, made from the figure set already written into the
// game folder.
#include <string>

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Reads gameDir's Gmx/polda.gmx and .p16 and writes
// iconDir/hicolor/<n>x<n>/apps/hlidka.png for every size (both ending with
// '/'); throws std::runtime_error or DataFileError on failure.
void GenerateIcons(const std::string& gameDir, const std::string& iconDir);
