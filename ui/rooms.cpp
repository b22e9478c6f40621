#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "content/screens.h"
#include "sound/sound.h"
#include "ui/UGrMenu.h"
#include "ui/menupics.h"
#include "world/match.h"

namespace {

bool ModeHasRooms() { return GameMode >= 1 && GameMode <= 13 && RoomListCount[GameMode] > 0; }

int PrevPos(int s, int n) { return s == 1 ? n : s - 1; }
int NextPos(int s, int n) { return s == n ? 1 : s + 1; }

}  // namespace

void StepRoomCarousel() {
    if (!ModeHasRooms() || CarouselPhase == 0) return;
    int n = RoomListCount[GameMode];
    int32_t& s = RoomShown[GameMode];
    if (CarouselPhase > 0) {
        if (CarouselBack) {
            --CarouselPhase;
        } else if (++CarouselPhase == 18) {
            CarouselPhase = 0;
            s = PrevPos(s, n);
        }
    } else {
        if (CarouselBack) {
            ++CarouselPhase;
        } else if (--CarouselPhase == -18) {
            CarouselPhase = 0;
            s = NextPos(s, n);
        }
    }
    // An undone turn that reached the start stands still again.
    if (CarouselPhase == 0) CarouselBack = false;
}

void RoomChoiceKey(uint16_t Key) {
    MenuResult = 0;
    if (!ModeHasRooms()) return;
    int n = RoomListCount[GameMode];
    int s = RoomShown[GameMode];
    switch (Key) {
        case 37:
            if (CarouselPhase > 0) CarouselBack = false;
            else if (CarouselPhase < 0) CarouselBack = true;
            else { CarouselPhase = 1; CarouselBack = false; }
            PlaySound("mapsel", 0);
            break;
        case 39:
            if (CarouselPhase < 0) CarouselBack = false;
            else if (CarouselPhase > 0) CarouselBack = true;
            else { CarouselPhase = -1; CarouselBack = false; }
            PlaySound("mapsel", 0);
            break;
        case 13:
        case 32: {
            int pos = s;
            if (!CarouselBack && CarouselPhase > 0) pos = PrevPos(s, n);
            if (!CarouselBack && CarouselPhase < 0) pos = NextPos(s, n);
            RoomNo = RoomList[GameMode][pos];
            MenuResult = 1;
            break;
        }
        case 27: MenuResult = -1; break;
        default: break;
    }
}

void DrawRoomChoice(TCanvas&) {}
