#pragma once
// The picture generators, one per group of files. Each writes under dir
// (ending with '/'), into folders that already exist.
#include <string>

#include "tools/assetgen/image.h"
#include "tools/assetgen/roomgeom.h"

void GenerateMenus(const std::string& dir);    // Menu/
void GenerateThings(const std::string& dir);   // Graphics/b-*.bmp
void GenerateFigures(const std::string& dir);  // Gmx/
void GenerateRooms(const std::string& dir);    // Graphics/tel*, Graphics/hos*

// The carousel cards, shrunk from the two rooms' full-screen pictures.
void MakePreviews(const std::string& dir, const Image& gym, const Image& pub);
// A plain floor plan of a room, until its full picture is painted.
Image SketchRoom(const RoomGeom& g, Rgb floor, Rgb box);
