// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rooms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "content/lang.h"
#include "content/modes.h"
#include "content/screens.h"
#include "sound/sound.h"
#include "ui/menupics.h"
#include "ui/text.h"
#include "world/match.h"

namespace {

// Turns a wheel of room pictures from which the player picks one. A Left or Right press starts a
// turn by setting CarouselPhase to 1 or -1, or reverses the running turn through CarouselBack.
// StepRoomCarousel then moves the phase, and RoomShown changes only when a turn has gone its full
// 18 steps. Drawing reads this state without changing it, so a picture can also be drawn at a
// fractional phase between two steps.
bool ModeHasRooms() { return GameMode >= 1 && GameMode <= ModeCount && RoomListCount[GameMode] > 0; }

// Positions count from 1 and wrap: with three rooms, the one before 1 is 3 and the one after 3 is
// 1.
int PrevPos(int s, int n) { return s == 1 ? n : s - 1; }
int NextPos(int s, int n) { return s == n ? 1 : s + 1; }

}  // namespace

void StepRoomCarousel() {
    if (!ModeHasRooms() || CarouselPhase == 0) return;
    int n = RoomListCount[GameMode];
    int32_t& s = RoomShown[GameMode];
    if (CarouselPhase > 0) {
        // An undone turn counts back to 0 and leaves the front room as it was.
        if (CarouselBack) {
            --CarouselPhase;
        } else if (++CarouselPhase == 18) {
            // Phase 18 looks the same as phase 0 with the previous room in front, so both change
            // together and the picture does not jump.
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

void RoomChoiceKey(const tinput& in) {
    MenuResult = 0;
    if (!ModeHasRooms()) return;
    int n = RoomListCount[GameMode];
    int s = RoomShown[GameMode];
    switch (in.command) {
        case tcommand::Left:
            // A press during a turn never queues another: the same direction resumes it, the
            // opposite one undoes it. At phase -6, Left makes it run back through -5 to 0.
            if (CarouselPhase > 0) CarouselBack = false;
            else if (CarouselPhase < 0) CarouselBack = true;
            else { CarouselPhase = 1; CarouselBack = false; }
            PlaySound("mapsel", 0);
            break;
        case tcommand::Right:
            if (CarouselPhase < 0) CarouselBack = false;
            else if (CarouselPhase > 0) CarouselBack = true;
            else { CarouselPhase = -1; CarouselBack = false; }
            PlaySound("mapsel", 0);
            break;
        case tcommand::Confirm:
        case tcommand::Select: {
            // Mid-turn the choice is the room coming to the front, unless the turn is being
            // undone. With three rooms, position 1 in front and phase 4, that is position 3.
            int pos = s;
            if (!CarouselBack && CarouselPhase > 0) pos = PrevPos(s, n);
            if (!CarouselBack && CarouselPhase < 0) pos = NextPos(s, n);
            RoomNo = RoomList[GameMode][pos];
            MenuResult = 1;
            break;
        }
        case tcommand::Back: MenuResult = -1; break;
        default: break;
    }
}

double CarouselPhaseBetween(double f) {
    if (CarouselPhase == 0) return 0;
    // The phase grows when turning to the previous room or undoing a turn to the next: phase -5
    // being undone gives -4.5 at f = 0.5.
    const double way = (CarouselPhase > 0) != CarouselBack ? 1 : -1;
    return CarouselPhase + way * std::clamp(f, 0.0, 1.0);
}

void DrawRoomChoice(TCanvas& canvas) { DrawRoomChoiceAt(canvas, CarouselPhase); }

void DrawRoomChoiceAt(TCanvas& canvas, double phase) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    if (!ModeHasRooms()) return;
    const int n = RoomListCount[GameMode];
    const int s = RoomShown[GameMode];
    auto N = [](double v) { return int(std::nearbyint(v)); };

    struct tentry {
        int depth;
        TRect r;
        const TBitmap* pic;
    };
    // Holds three pictures, so a mode with more rooms needs a larger array.
    std::array<tentry, 3> entries{};
    int count = 0;
    // Eighteen steps turn the wheel by one room's share of the circle, 120 degrees with three
    // rooms.
    const double a0 = phase / 18.0 * 2 * std::numbers::pi / n;
    int pos = s;
    for (int k = 0; k < n; ++k, pos = NextPos(pos, n)) {
        int room = RoomList[GameMode][pos];
        const TBitmap* pic = room >= 1 && room <= RoomAnswerCount ? MenuPics.preview[room].get() : nullptr;
        // A room without a picture leaves a gap; the others keep their angles.
        if (!pic) continue;
        double a = a0 + k * 2 * std::numbers::pi / n;
        // Depth runs from 40 in front to -40 behind, which scales pictures from full size down to
        // 60/140. With three rooms at rest, the second has depth -20, scale 80/140 and dx 79.
        int depth = N(std::cos(a) * 40);
        int dx = N(N(std::sin(a) * 160) * double(depth + 100) / 140);
        int w = N(pic->Width() * double(depth + 100) / 140);
        int h = N(pic->Height() * double(depth + 100) / 140);
        int x = dx + 400 - w / 2;
        int y = depth + 200 - h / 2;
        entries[size_t(count++)] = {depth, {x, y, x + w, y + h}, pic};
    }
    // Farther pictures first, so the nearer ones cover them.
    std::stable_sort(entries.begin(), entries.begin() + count,
                     [](const tentry& a, const tentry& b) { return a.depth < b.depth; });
    for (int i = 0; i < count; ++i) canvas.StretchDraw(entries[size_t(i)].r, *entries[size_t(i)].pic);

    TextCanvas = &canvas;
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    DrawTextBox(IsTrainingMode(GameMode) ? TrC("one player", "Choose a room") : TrC("several players", "Choose a room"), 48, 50, 0, 700, 100, 24, 2, 2,
                shadow, text);
    // The name and text follow RoomShown, so they change only once a turn is complete.
    int room = RoomList[GameMode][s];
    if (room >= 1 && room <= RoomAnswerCount) {
        DrawTextBox(RoomNames[room], 48, 50, 350, 700, 50, 24, 2, 2, shadow, text);
        DrawTextBox(RoomTexts[room], 36, 50, 400, 700, 100, 18, 2, 2, shadow, text);
    }
    const std::string hint = RoomChoiceHint ? RoomChoiceHint() : std::string();
    DrawHintLine(canvas, hint.empty() ? Tr("<- previous      -> next      ENTER choose     ESC cancel") : hint);
}
