// SPDX-License-Identifier: GPL-3.0-or-later
// The floating things: the numbered waypoint bottle, the empty bottle and
// the beer that heals. Hand-placed pixels; the scene centres them on the
// thing and writes the waypoint's number over the marker's dark label.
#include <map>
#include <string>

#include "tools/assetgen/art.h"
#include "tools/assetgen/image.h"

namespace {

// 16 x 36; the picture's centre (8, 18) is where the game writes the number
// (a digit of its small bold face, from about 5 left and 4 above), so the
// label spans rows 13 to 26. Rows from the top, each repeated `times` times.
struct tbottlerow {
    int times;
    const char* pixels;
};
const tbottlerow kBottle[] = {
    {1, ".....oooooo....."},
    {1, ".....occcCo....."},
    {1, ".....oCCCCo....."},
    {3, ".....ohggdo....."},
    {1, ".....owggdo....."},
    {3, ".....ohggdo....."},
    {1, "....ohgggddo...."},
    {1, "...ohwggggddo..."},
    {1, "..ohwggggggddo.."},
    {1, ".ohhlllllllllddo"},
    {12, ".ohLLLLLLLLLLLdo"},
    {1, ".ohhlllllllllddo"},
    {2, ".ohwggggggggddo."},
    {3, ".ohhggggggggddo."},
    {1, ".ohggggggggdddo."},
    {1, "..ogggggggdddo.."},
    {1, "..oddddddddddo.."},
    {1, "...oooooooooo..."},
};

constexpr Rgb kKey = 0xFF00FF;  // the lower-left pixel: left out when drawn

Image Paint(const std::map<char, Rgb>& colours, void (*extra)(Image&)) {
    Image img(16, 36, kKey);
    int y = 0;
    for (const tbottlerow& row : kBottle)
        for (int k = 0; k < row.times; k++, y++)
            for (int x = 0; x < 16; x++) {
                char c = row.pixels[x];
                if (c == '.') continue;
                auto it = colours.find(c);
                img.Set(x, y, it != colours.end() ? it->second : 0x140A06);
            }
    if (extra) extra(img);
    return img;
}

// A red heart on the beer's label: this one heals.
void Heart(Image& img) {
    const char* heart[7] = {".##.##.", "#######", "#######", ".#####.", "..###..", "...#...", "......."};
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 7; x++)
            if (heart[y][x] == '#') img.Set(5 + x, 16 + y, (y == 1 && x == 1) ? 0xFFA0A0 : 0xD82828);
    for (int x = 4; x < 13; x++) img.Set(x, 24, 0xC8A060);  // the brewery's line
}

// A faint star on the marker's label corner, so it reads as a goal.
void Star(Image& img) {
    img.Set(12, 15, 0xF0C040), img.Set(11, 16, 0xF0C040), img.Set(12, 16, 0xFFE890),
        img.Set(13, 16, 0xF0C040), img.Set(12, 17, 0xF0C040);
}

}  // namespace

void GenerateThings(const std::string& dir) {
    // The marker: bright green glass, a midnight-blue label for the number.
    SaveBmp24(Paint({{'o', 0x0E1A0C}, {'g', 0x38A838}, {'h', 0x78E070}, {'w', 0xD8FFD0}, {'d', 0x1E6A22},
                     {'c', 0xFFE070}, {'C', 0xC89828}, {'L', 0x1A1E48}, {'l', 0xE8C050}},
                    Star),
              dir + "Graphics/b-0.bmp");
    // Empty: pale glass, nothing inside, a torn grey label.
    SaveBmp24(Paint({{'o', 0x1A2A2A}, {'g', 0xA8D0C8}, {'h', 0xD8F0EC}, {'w', 0xFFFFFF}, {'d', 0x6A9A94},
                     {'c', 0xA0A0A0}, {'C', 0x707070}, {'L', 0xB8C8C4}, {'l', 0x8AA09C}},
                    nullptr),
              dir + "Graphics/b-1.bmp");
    // Beer: brown glass full to the cap, cream label with a heart.
    SaveBmp24(Paint({{'o', 0x1E0C04}, {'g', 0xA85A14}, {'h', 0xE09A40}, {'w', 0xFFE0A0}, {'d', 0x6A3408},
                     {'c', 0xFFE070}, {'C', 0xC89828}, {'L', 0xF4E6C0}, {'l', 0xC83828}},
                    Heart),
              dir + "Graphics/b-2.bmp");
}
