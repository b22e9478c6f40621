#include "gfx/surface.h"

TBitmap* BackBitmap = nullptr;
TCanvas* BackCanvas = nullptr;
