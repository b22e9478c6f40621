#include "ui/results.h"

void DrawResults(TCanvas&, int, int, int) {}
void DrawVersusResults(TCanvas&) {}
