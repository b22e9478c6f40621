#pragma once
// The screens after a match: the top ten of training and co-operation, and
// the winners of a versus match written over its last frame.
#include <cstdint>

#include "gfx/surface.h"

void DrawResults(TCanvas& canvas, int mode, int room, int players);
void DrawVersusResults(TCanvas& canvas);
