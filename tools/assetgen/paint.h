// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Motifs shared by several pictures: frames, badges, bottles, the night
// street of the title card, staggering lettering.
#include <string>

#include "tools/assetgen/font.h"
#include "tools/assetgen/image.h"

void FillRoundRect(Image& img, int x1, int y1, int x2, int y2, int r, Rgb c);
void WoodFrame(Image& img, int x1, int y1, int x2, int y2, int width, Rgb wood, uint32_t seed);
void PoliceStar(Image& img, int cx, int cy, int r, Rgb gold);
// A bottle standing with its bottom centre at (cx, bottom); 1.0 is 16 x 54 pixels.
void Bottle(Image& img, int cx, int bottom, double scale, Rgb glass, bool label);
void Ribbon(Image& img, int x1, int y1, int x2, int y2, Rgb top, Rgb bottom, Rgb outline);
void BeerMug(Image& img, int x, int y, double scale);
void NightStreet(Image& img);
// Letters bobbing up and down by amp pixels, like a man who had one too many.
void DrawWobbly(Image& img, int x, int y, const std::string& utf8, const TextStyle& st, double amp, double phase);
void DrawWobblyCentred(Image& img, int cx, int y, const std::string& utf8, const TextStyle& st, double amp,
                       double phase);
