#include "ui/UGrMenu.h"

#include "content/screens.h"

void LoadMenus() { BuildMenus(); CurrentMenu = 1; }
void BuildMenus() {}
void DrawMainMenu(TCanvas&, double) {}
void MenuKey(uint16_t) { MenuResult = 0; }
void DrawModeIntro() {}
std::string SetupProblem() { return {}; }
void PlayerSetupKey(uint16_t) { MenuResult = 0; }
void DrawPlayerSetup(TCanvas&, TBitmap&) {}
void BeginSoloNameEntry() {}
void NameEntryKey(uint16_t) {}
void NameEntryChar(uint8_t) {}
void DrawNameEntry(TCanvas&) {}
void StepRoomCarousel() {}
void DrawRoomChoice(TCanvas&) {}
void RoomChoiceKey(uint16_t) { MenuResult = 0; }
