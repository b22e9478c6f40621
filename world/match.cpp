#include "world/match.h"

#include "content/screens.h"

void StartMatch(bool) {}
void AdvanceMatch() {}
void EndMatch() {
    ScrMatch = false;
    ScrResults = true;
}
void MatchKey(uint16_t Key) {
    if (Key == 27) EndMatch();
}
