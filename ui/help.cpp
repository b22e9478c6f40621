#include "ui/help.h"

#include "content/screens.h"

void DrawHelp(TCanvas&) {}

void HelpKey(uint16_t Key) {
    int p = HelpPage;
    if (Key == 37 && p > 1) {
        HelpPage = p - 1;
    } else if (Key == 27 || p >= 7) {
        ScrHelp = false;
        ScrMainMenu = true;
    } else {
        HelpPage = p + 1;
    }
}
