// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture generators, one per group of files. Each writes under dir
// (ending with '/'), into folders that already exist.
#include <string>

#include "tools/assetgen/image.h"
#include "tools/assetgen/roomgeom.h"

void GenerateMenus(const std::string& dir);    // Menu/
void GenerateThings(const std::string& dir);   // Graphics/b-*.bmp
void GenerateFigures(const std::string& dir);  // Gmx/
// Graphics/tel*, Graphics/hos*; hands back each room's full view for the previews.
void GenerateRooms(const std::string& dir, Image& gym, Image& pub);

// The carousel cards, shrunk from the two rooms' full-screen pictures.
void MakePreviews(const std::string& dir, const Image& gym, const Image& pub);
