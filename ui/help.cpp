#include "ui/help.h"

void DrawHelp(TCanvas&) {}
void HelpKey(uint16_t) {}
