// SPDX-License-Identifier: GPL-3.0-or-later
// The player set-up screen and the name box.
#include "ui/setup.h"

#include <string>

#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "ui/text.h"
#include "ui/padname.h"
#include "world/match.h"

namespace {

// A slot's texts end short of the frame that marks the chosen slot, so they
// never touch it or run into the next slot (or off the last one).
constexpr int SlotTextWidth = 72;

bool IsVersus() { return IsVersusMode(GameMode); }

// Only the start of the name is compared, so "Hráč 3" still counts as a default name, while a
// shorter or empty name does not. Both ways into the name box use this to open it blank instead of
// making the player erase a default.
bool StartsWithDefaultName(const std::string& name) {
    static const std::string prefix = W("Hráč");
    return name.compare(0, prefix.size(), prefix) == 0;
}

// Slots count from 1 and 0 stands for none, so this must pass before a slot number indexes
// PlayerDefs or SlotPressedFrom.
bool ValidSlot(int slot) { return slot >= 1 && slot <= SlotCount; }

// Strips spaces only: for "  Jan " b is 2 and e is 4, which gives "Jan". A name of nothing but
// spaces comes back empty, and NameEntryKey refuses it.
std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// NameSlot also remembers where the box was opened from, so it must keep its value until the box
// closes.
void CloseNameEntry() { Screen = NameSlot > 0 ? ScrPlayerSetup : ScrRoomChoice; }

}  // namespace

// Counts the active slots by side. Both the Confirm command and the drawing call it, so the
// message on screen and the refusal to start cannot disagree.
std::string SetupProblem() {
    int police = 0, crooks = 0;
    for (int i = 1; i <= SlotCount; ++i) {
        if (!PlayerDefs[i].active) continue;
        if (PlayerDefs[i].side == 1) ++police;
        else if (PlayerDefs[i].side == 2) ++crooks;
    }
    // This test comes first, so the side messages below appear only when at least two players are
    // in. Two active players both on side 2, for instance, pass here and get the message about
    // having no police.
    if (police + crooks < 2) return W("(Abyste mohli začít, musíte aktivovat aspoň dva hráče...)");
    // A fight of side against side needs both sides.
    if (ModeRule(GameMode).outcome == OutcomeSides) {
        if (police == 0)
            return W("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní stranu. "
                     "Zatím jste všichni zloduši...)");
        if (crooks == 0)
            return W("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní stranu. "
                     "Zatím jste všichni policisti...)");
    }
    return {};
}

void PlayerSetupKey(const tinput& in) {
    // Cleared on each press, so a 1 or -1 left by an earlier key is not taken for the answer to
    // this one.
    MenuResult = 0;
    if (ValidSlot(in.slot)) {
        const int i = in.slot;
        SlotPressedFrom[i] = in;
        // Only a repeated press switches a player off. Pressing 3, 5, 3 leaves both active with 3
        // selected, because the selection had moved to 5 in between; one more 3 then removes him.
        if (i == SetupSlot) {
            PlayerDefs[i].active = false;
            SetupSlot = 0;
        } else {
            SetupSlot = i;
            PlayerDefs[i].active = true;
        }
        return;
    }
    // From here on the commands need only compare SetupSlot with 0 before using it as an index.
    if (!ValidSlot(SetupSlot)) SetupSlot = 0;
    switch (in.command) {
        case tcommand::Confirm:
            // The first Confirm just drops the selection; it takes another one, with nothing
            // selected and no problem left, to report 1.
            if (SetupSlot != 0) SetupSlot = 0;
            else if (SetupProblem().empty()) MenuResult = 1;
            break;
        case tcommand::Back: MenuResult = -1; break;
        case tcommand::Left:
            // Switched-off slots are skipped and the search does not wrap. With nothing selected
            // this loop never runs, whereas Right starts at slot 1 and finds the first active
            // player.
            for (int i = SetupSlot - 1; i >= 1; --i)
                if (PlayerDefs[i].active) { SetupSlot = i; break; }
            break;
        case tcommand::Right:
            for (int i = SetupSlot + 1; i <= SlotCount; ++i)
                if (PlayerDefs[i].active) { SetupSlot = i; break; }
            break;
        case tcommand::Rename:
            if (SetupSlot != 0) {
                const tplayerdef& p = PlayerDefs[SetupSlot];
                NameSlot = SetupSlot;
                NameText = StartsWithDefaultName(p.name) ? std::string() : p.name;
                // A name from an edited players.cfg may be longer than the box allows.
                if (NameText.size() > size_t(MaxNameLength)) NameText.resize(MaxNameLength);
                NamePrompt = W("Zadej jméno:");
                NameColour = p.colour;
                NameCursor = int32_t(NameText.size());
                // NameEntryChar drops the next character, so the letter that opened the box (J in
                // the hint) does not land in the name.
                NameSkipChar = true;
                Screen = ScrNameEntry;
            }
            break;
        case tcommand::ChangeSide:
            if (SetupSlot != 0 && IsVersus()) {
                uint8_t& side = PlayerDefs[SetupSlot].side;
                // Swaps the sides, as 3 - 1 = 2 and 3 - 2 = 1; it relies on side being 1 or 2
                // already.
                side = uint8_t(3 - side);
            }
            break;
        default: break;
    }
}

// Edits a copy in NameText; SoloName changes only when NameEntryKey confirms.
void BeginSoloNameEntry() {
    NameText = SoloName;
    if (StartsWithDefaultName(NameText)) {
        NameText.clear();
        NamePrompt = W("Zadej své jméno");
    } else {
        NamePrompt = W("Změň nebo ENTERem potvrď své jméno");
    }
    // Must precede setting the cursor, which is taken from the shortened length. One byte is one
    // letter in Windows-1250, so the cut cannot split a letter.
    if (NameText.size() > size_t(MaxNameLength)) NameText.resize(MaxNameLength);
    NameColour = 0xE0E0E0;
    // Zero sends the confirmed name to SoloName and the closing box back to the room choice.
    NameSlot = 0;
    NameCursor = int32_t(NameText.size());
    NameSkipChar = false;
    Screen = ScrNameEntry;
}

void NameEntryKey(const tinput& in) {
    int32_t len = int32_t(NameText.size());
    // The cursor may stand anywhere from 0 to len; a stray value moves to the end, so the erasures
    // below stay inside the string.
    if (NameCursor < 0 || NameCursor > len) NameCursor = len;
    switch (in.command) {
        case tcommand::Erase:
            if (NameCursor > 0) {
                // Removes the byte before the cursor: "Jan" with the cursor at 2 becomes "Jn" with
                // the cursor at 1. Delete takes the byte after it and leaves the cursor alone.
                NameText.erase(size_t(NameCursor - 1), 1);
                --NameCursor;
            }
            break;
        case tcommand::Delete:
            if (NameCursor < len) NameText.erase(size_t(NameCursor), 1);
            break;
        case tcommand::Left:
            if (NameCursor > 0) --NameCursor;
            break;
        case tcommand::Right:
            if (NameCursor < len) ++NameCursor;
            break;
        case tcommand::Home: NameCursor = 0; break;
        case tcommand::End: NameCursor = len; break;
        case tcommand::Confirm: {
            std::string name = Trimmed(NameText);
            // A blank name is not stored and the box stays open.
            if (name.empty()) break;
            if (NameSlot > 0 && ValidSlot(NameSlot)) PlayerDefs[NameSlot].name = name;
            else SoloName = name;
            CloseNameEntry();
            break;
        }
        // Nothing is stored, so the old name stands.
        case tcommand::Back: CloseNameEntry(); break;
        default: break;
    }
}

void NameEntryChar(uint8_t ch) {
    if (NameSkipChar) {
        NameSkipChar = false;
        return;
    }
    // Codes below 32 are control characters such as Enter and Backspace, which are no part of a
    // name. A full name ignores further typing.
    if (ch < 32 || ch == '+' || NameText.size() >= size_t(MaxNameLength)) return;
    if (NameCursor < 0 || NameCursor > int32_t(NameText.size())) NameCursor = int32_t(NameText.size());
    NameText.insert(NameText.begin() + NameCursor, char(ch));
    ++NameCursor;
}

void DrawPlayerSetup(TCanvas& canvas, TBitmap& picture) {
    // The slot is checked before it is used as an index. A selection left on a switched-off player
    // is dropped, so no frame or hint is drawn for him.
    if (ValidSlot(SetupSlot) && !PlayerDefs[SetupSlot].active) SetupSlot = 0;
    if (!ValidSlot(SetupSlot)) SetupSlot = 0;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    canvas.Font.Bold = true;

    // This frame's own palettes: tinting them never touches the loaded ones.
    std::shared_ptr<tpal16> copPal = CopyPal16(CopPal.get());
    std::shared_ptr<tpal16> crookPal = CopyPal16(CrookPal.get());

    const std::string problem = SetupProblem();
    // Must be set before the first text, since DrawTextBox and FitText measure and draw on
    // TextCanvas.
    TextCanvas = &canvas;
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    DrawTextBox(W("Vyberte si klávesy"), 48, 50, 0, 700, 100, 24, 2, 2, shadow, text);
    DrawTextBox(W("Každý hráč si může vybrat klávesu, kterou bude hru ovládat, a zadat své jméno. "
                  "Panáčky, které nikdo neovládá, nezapomeňte vypnout..."),
                36, 50, 100, 700, 100, 18, 2, 2, shadow, text);
    if (!problem.empty()) DrawTextBox(problem, 20, 50, 200, 700, 100, 10, 2, 2, shadow, text);

    const uint32_t t = TickCount();
    // One turn takes 3000 ticks and runs through frames 1 to 72: remainder 0 gives 1, 1500 gives
    // 37 and 2999 gives 72.
    const int32_t frame = int32_t(t % 3000) * 72 / 3000 + 1;
    for (int i = 1; i <= SlotCount; ++i) {
        const int x = 5 + 80 * (i - 1), y = 400;
        const tplayerdef& p = PlayerDefs[i];
        TColor colour;
        std::string name;
        if (p.active) {
            canvas.Pen.Width = 1;
            const struct { int rx, ry; uint32_t rgb; } rings[] = {
                {36, 27, 0x707070}, {24, 18, 0x808080}, {12, 9, 0x909090}};
            // Largest ring first, as each filled ellipse covers the middle of the one before.
            for (const auto& r : rings) {
                canvas.Pen.Color = canvas.Brush.Color = RGBHex(r.rgb);
                canvas.Ellipse(x + 35 - r.rx, y + 6 - r.ry, x + 35 + r.rx, y + 6 + r.ry);
            }
            bool cop = p.side == 1;
            tpal16* pal = cop ? copPal.get() : crookPal.get();
            // Players of one side share a palette copy, so it is tinted afresh just before each
            // figure is drawn.
            TintPalette(pal, 1, 24, 1.0, p.colour);
            DrawGmxFrame(&picture, x + 35, y + 6, pal, frame, cop ? CopSet.get() : CrookSet.get());
            colour = p.colour;
            name = p.name;
        } else {
            // The name stays empty, but the keys are still shown in grey, so a player can see what
            // to press to join.
            colour = RGBHex(0x808080);
        }
        canvas.Font.Color = colour;
        canvas.Font.Size = 8;
        canvas.TextOut(x, y + 64, FitText(KeyNames[i][0], 8, SlotTextWidth));
        canvas.TextOut(x, y + 80, FitText(KeyNames[i][1], 8, SlotTextWidth));
        const std::string pad = PadKeyName(i);
        canvas.TextOut(x, y + 96, FitText(pad, 8, SlotTextWidth));
        canvas.Font.Size = 10;
        canvas.TextOut(x, y + 32, FitText(name, 10, SlotTextWidth));
        if (i == SetupSlot) {
            canvas.Pen.Width = 2;
            canvas.Pen.Color = RGBHex(0xE0E0A0);
            // Without a clear brush the frame would paint over the figure and texts inside it;
            // solid returns afterwards for the next slot's rings.
            canvas.Brush.Style = bsClear;
            // A pad's line lies below the keyboard key; the frame takes it in.
            canvas.Rectangle(x - 4, y - 30, x + 75, pad.empty() ? y + 100 : y + 112);
            canvas.Brush.Style = bsSolid;
        }
    }

    std::string hint = SetupSlot != 0
        ? W("Jiná klávesa - jiný hráč      Opakované stisknutí - vypnout      J - jméno")
        : W("Příslušná klávesa - zapnout      Opakované stisknutí - vypnout");
    if (IsVersus()) hint += W("      P - Podoba");
    if (problem.empty()) hint += W("      ENTER - ukončení zadávání");
    DrawHintLine(canvas, hint);
}

// Works on a copy, so the underscore never gets into NameText. With "Jan" and the cursor at 1,
// remainders 0 to 250 show "Jan" and 251 to 499 show "J_n".
std::string NameShown(uint32_t ticks) {
    std::string shown = NameText;
    int32_t cursor = NameCursor;
    if (cursor < 0 || cursor > int32_t(shown.size())) cursor = int32_t(shown.size());
    bool secondHalf = ticks % 500 > 250;
    // At the end there is no letter to cover, so something is added in both halves; the spaces
    // stand in for the underscore because the line is centred by its width.
    if (cursor == int32_t(shown.size())) shown += secondHalf ? "_" : "  ";
    else if (secondHalf) shown[size_t(cursor)] = '_';
    return shown;
}

void DrawNameEntry(TCanvas& canvas) {
    const TColor grey = RGBHex(0x606060);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = grey;
    canvas.Pen.Color = grey;
    // Only the box and a 5 pixel margin around it are painted; the rest of the canvas keeps its
    // picture.
    canvas.FillRect({195, 145, 605, 305});
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 2;
    canvas.Rectangle(200, 150, 600, 300);
    TextCanvas = &canvas;
    DrawTextBox(NamePrompt, 24, 200, 150, 400, 50, 12, 1, 1, RGBHex(0x303030), NameColour);
    DrawTextBox(NameShown(TickCount()), 36, 200, 200, 400, 100, 18, 1, 1, RGBHex(0x303030), NameColour);
}
