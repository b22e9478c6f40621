// SPDX-License-Identifier: GPL-3.0-or-later
// The player set-up screen and the name box.
#include "gfx/figures.h"
#include "ui/setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/controls.h"
#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "content/screens.h"
#include "content/settings.h"
#include "Draw/UPic.h"
#include "gfx/colours.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/keys.h"
#include "ui/names.h"
#include "ui/text.h"
#include "ui/padname.h"
#include "ui/phonecode.h"
#include "phones/qr.h"
#include "phones/server.h"
#include "world/match.h"

namespace {

// A slot's texts end short of the frame that marks the chosen slot, so they
// never touch it or run into the next slot (or off the last one).
constexpr int SlotTextWidth = 72;

bool IsVersus() { return IsVersusMode(GameMode); }

bool StartsWithDefaultName(const std::string& name) { return IsDefaultName(name); }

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

// A name that does not fit its slot takes a second line, which ends clear
// of the key's lines below.
constexpr int SlotNameSize = 10, SlotNamePitch = 15;

// What each slot shows as its name: one or two lines, no two players alike.
std::vector<tnamelines> SlotNames(TCanvas& canvas) {
    std::vector<std::string> names;
    for (int i = 1; i <= SlotCount; ++i) names.push_back(PlayerDefs[i].active ? ToUtf8(PlayerDefs[i].name) : std::string());
    canvas.Font.Size = SlotNameSize;
    return DistinctSlotNames(names, SlotTextWidth, [&canvas](const std::string& t) { return canvas.TextWidth(t); });
}

// The selected player's whole name, large, between the explanation and the
// row of slots, so that a shortened one can be checked.
void DrawSelectedName(TCanvas& canvas) {
    if (SetupSlot == 0) return;
    const tplayerdef& p = PlayerDefs[SetupSlot];
    canvas.Font.Size = 18;
    const std::string name = ToUtf8(p.name);
    const int width = canvas.TextWidth(name);
    DrawShadowText((800 - width) / 2, 322, name, 18, 2, 2, RGBHex(0x303030), p.colour);
}

// In a fight of side against side each slot says which side its player is on,
// in the colours his lives will have on the panel.
bool SidesShown() { return ModeRule(GameMode).outcome == OutcomeSides; }
void DrawSlotSide(TCanvas& canvas, int x, int y, const tplayerdef& p) {
    const bool police = p.side == 1;
    canvas.Font.Size = 8;
    canvas.Font.Color = RGBHex(police ? 0xC0C0FF : 0xFFC080);
    canvas.TextOut(x, y, police ? TrC("side", "policeman") : TrC("side", "crook"));
}

// NameSlot also remembers where the box was opened from, so it must keep its value until the box
// closes.
void CloseNameEntry() { Screen = NameSlot > 0 ? ScrPlayerSetup : ScrRoomChoice; }

std::string Refusal(const tbindresult& r) {
    if (r.outcome == tbinding::taken)
        return Fill(Tr("Player {slot} ({name}) has this key already"),
                    {{"slot", std::to_string(r.holder)}, {"name", ToUtf8(PlayerDefs[r.holder].name)}});
    return Tr("The game keeps this key for itself: Esc, F11, Enter, the left and right arrows, Backspace, J, K, P, T "
              "and Pause");
}

void LeaveKeyMode() {
    ChoosingKey = false;
    KeyChosen = 0;
    KeyNote.clear();
}

// A press in key mode: the arrows choose the slot, any other key becomes the
// one on offer (a group may hold several at once to see which the keyboard
// reports), Enter gives it to the slot, Backspace gives the slot its own key
// back, Esc leaves.
void ChooseKeyInput(const tinput& in) {
    const bool arrow = in.key == VK_LEFT || in.key == VK_RIGHT;
    if (in.command == tcommand::Back) return LeaveKeyMode();
    if (arrow) {
        if (in.command == tcommand::Left && KeySlot > 1) --KeySlot;
        if (in.command == tcommand::Right && KeySlot < SlotCount) ++KeySlot;
        KeyChosen = 0;
        KeyNote.clear();
        return;
    }
    if (in.command == tcommand::Confirm || in.command == tcommand::Erase) {
        if (in.command == tcommand::Confirm && KeyChosen == 0) return LeaveKeyMode();
        const tbindresult r = in.command == tcommand::Erase ? ResetSlotKey(KeySlot) : BindSlotKey(KeySlot, KeyChosen);
        if (r.outcome != tbinding::bound) {
            KeyNote = Refusal(r);
            return;
        }
        SettingsChanged();
        return LeaveKeyMode();
    }
    if (in.key == 0) return;
    const int holder = SlotOfKey(in.key);
    if (ReservedKey(in.key) || (holder != 0 && holder != KeySlot)) {
        KeyNote = Refusal(ReservedKey(in.key) ? tbindresult{tbinding::reserved, 0} : tbindresult{tbinding::taken, holder});
        KeyChosen = 0;
        return;
    }
    KeyChosen = in.key;
    KeyNote.clear();
}

// What key mode tells the players, where the line-up's problem stands otherwise.
void DrawKeyMode(int textWidth) {
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    const std::string say = Fill(Tr("Player {slot}: press the key, mouse button or pad button you want to play with."),
                                 {{"slot", std::to_string(KeySlot)}});
    DrawTextBox(say, 22, 50, 200, textWidth, 44, 12, 2, 2, shadow, text);
    std::string held;
    for (uint32_t k : HeldKeysSource ? HeldKeysSource() : std::vector<uint32_t>{}) {
        const std::array<std::string, 2> lines = KeyLines(k);
        held += (held.empty() ? "" : ", ") + (lines[0] == TrC("key", "Key") ? lines[1] : lines[0] + " " + lines[1]);
    }
    DrawTextBox(Fill(Tr("Held now: {keys}"), {{"keys", held.empty() ? TrC("held keys", "nothing") : held}}), 18, 50, 244, textWidth, 36, 10, 1, 1, shadow,
                RGBHex(0xC0FFA0));
    if (!KeyNote.empty()) {
        DrawTextBox(KeyNote, 18, 50, 280, textWidth, 36, 10, 1, 1, shadow, RGBHex(0xFF8060));
    } else if (KeyChosen != 0) {
        const std::array<std::string, 2> k = KeyLines(KeyChosen);
        DrawTextBox(Fill(Tr("New key: {key}      ENTER - take it"), {{"key", k[0] + " " + k[1]}}), 18, 50, 280, textWidth, 36,
                    10, 1, 1, shadow, RGBHex(0xFFFF80));
    }
}

// Non-breaking spaces: a hint line may wrap, but never inside such a part.
std::string Unbroken(std::string part) {
    for (size_t at; (at = part.find(' ')) != std::string::npos;) part.replace(at, 1, "\u00a0");
    return part;
}

// The network game in place of the explanation: where friends join, and for
// the host the line they type, also as a code a phone can pass on.
void DrawNetworkPart(TCanvas& canvas, const std::string& lines, int textWidth) {
    const std::string join = SetupJoinLine ? SetupJoinLine() : std::string();
    int width = textWidth;
    if (!join.empty()) {
        static std::string codedText;
        static tqrcode code;
        if (join != codedText) {
            code = MakeQrCode(join);
            codedText = join;
        }
        if (code.size > 0) {
            const int module = 3, side = (code.size + 8) * module;
            DrawQrCode(canvas, code, 50 + textWidth - side, 96, module);
            width = textWidth - side - 10;
        }
    }
    const TColor shadow = RGBHex(0x804000);
    DrawTextBox(lines, 26, 50, 100, width, 60, 14, 2, 2, shadow, RGBHex(0xC0FFA0));
    if (!join.empty()) {
        canvas.Font.Size = 10;
        DrawShadowText(50, 180, join, 10, 1, 1, clBlack, RGBHex(0xFFFFFF));
    }
}

void DrawNetworkHint(TCanvas& canvas, bool ready) {
    const bool guest = SetupNetworkGuest && SetupNetworkGuest();
    std::vector<std::string> parts = {Tr("Your key - take a slot"), Tr("Pressing again - give it back")};
    if (IsVersus()) parts.push_back(Tr("P - side"));
    if (!guest && ready) parts.push_back(Tr("ENTER - done"));
    parts.push_back(Unbroken(guest ? Tr("ESC - leave the network game") : Tr("H - close the network game")));
    std::string hint;
    for (const std::string& part : parts) hint += (hint.empty() ? "" : "      ") + part;
    DrawHintLine(canvas, hint);
}
}  // namespace

std::string SetupProblem() {
    int police = 0, crooks = 0;
    for (int i = 1; i <= SlotCount; ++i) {
        if (!PlayerDefs[i].active) continue;
        if (PlayerDefs[i].side == 1) ++police;
        else if (PlayerDefs[i].side == 2) ++crooks;
    }
    if (police + crooks < 2) return Tr("(To start, you must switch on at least two players...)");
    // A fight of side against side needs both sides.
    if (ModeRule(GameMode).outcome == OutcomeSides) {
        if (police == 0)
            return Tr("(To start, you must split into two teams. A player changes his side with the P key. "
                      "So far you are all crooks...)");
        if (crooks == 0)
            return Tr("(To start, you must split into two teams. A player changes his side with the P key. "
                      "So far you are all policemen...)");
    }
    return {};
}

void PlayerSetupKey(const tinput& in) {
    MenuResult = 0;
    if (ChoosingKey) {
        if (!ValidSlot(KeySlot)) KeySlot = 1;
        ChooseKeyInput(in);
        return;
    }
    if (ValidSlot(in.slot)) {
        const int i = in.slot;
        SlotPressedFrom[i] = in;
        if (i == SetupSlot) {
            PlayerDefs[i].active = false;
            SetupSlot = 0;
        } else {
            SetupSlot = i;
            PlayerDefs[i].active = true;
        }
        return;
    }
    if (!ValidSlot(SetupSlot)) SetupSlot = 0;
    switch (in.command) {
        case tcommand::Confirm:
            if (SetupSlot != 0) SetupSlot = 0;
            else if (SetupProblem().empty()) MenuResult = 1;
            break;
        case tcommand::Back: MenuResult = -1; break;
        case tcommand::Left:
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
                NamePrompt = Tr("Enter a name:");
                NameColour = p.colour;
                NameCursor = int32_t(NameText.size());
                NameSkipChar = true;
                Screen = ScrNameEntry;
            }
            break;
        case tcommand::ChooseKey:
            ChoosingKey = true;
            KeySlot = SetupSlot != 0 ? SetupSlot : 1;
            KeyChosen = 0;
            KeyNote.clear();
            break;
        case tcommand::Erase:
            if (SetupSlot != 0) {
                const tbindresult r = ResetSlotKey(SetupSlot);
                if (r.outcome == tbinding::bound) SettingsChanged();
            }
            break;
        case tcommand::ChangeSide:
            if (SetupSlot != 0 && IsVersus()) {
                uint8_t& side = PlayerDefs[SetupSlot].side;
                side = uint8_t(3 - side);
            }
            break;
        default: break;
    }
}

void BeginSoloNameEntry() {
    NameText = SoloName;
    if (StartsWithDefaultName(NameText)) {
        NameText.clear();
        NamePrompt = Tr("Enter your name");
    } else {
        NamePrompt = Tr("Change your name or confirm it with ENTER");
    }
    if (NameText.size() > size_t(MaxNameLength)) NameText.resize(MaxNameLength);
    NameColour = 0xE0E0E0;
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
    TextCanvas = &canvas;
    const TColor shadow = RGBHex(0x804000), text = RGBHex(0xFFFF80);
    // With the phones open their code takes the right of the screen, and
    // the texts move over, smaller.
    const bool phones = PhonesOpen();
    const int textWidth = phones ? PhoneCodeLeft - 60 : 700;
    const std::string network = SetupNetworkLines ? SetupNetworkLines() : std::string();
    DrawTextBox(Tr("Choose your keys"), 48, 50, 0, textWidth, 100, 24, 2, 2, shadow, text);
    if (network.empty())
        DrawTextBox(Tr("Every player may choose the key with which he will control the game, and enter his name. "
                       "Do not forget to switch off the figures nobody controls..."),
                    phones ? 26 : 36, 50, 100, textWidth, 100, phones ? 13 : 18, 2, 2, shadow, text);
    else
        DrawNetworkPart(canvas, network, textWidth);
    if (ChoosingKey)
        DrawKeyMode(textWidth);
    else if (!problem.empty())
        DrawTextBox(problem, 20, 50, 200, textWidth, 100, 10, 2, 2, shadow, text);
    if (phones) DrawPhoneCode(canvas);

    const uint32_t t = TickCount();
    const int32_t frame = int32_t(t % 3000) * 72 / 3000 + 1;
    const std::vector<tnamelines> names = SlotNames(canvas);
    for (int i = 1; i <= SlotCount; ++i) {
        const int x = 5 + 80 * (i - 1), y = 400;
        const tplayerdef& p = PlayerDefs[i];
        TColor colour;
        tnamelines name;
        if (p.active) {
            canvas.Pen.Width = 1;
            const struct { int rx, ry; uint32_t rgb; } rings[] = {
                {36, 27, 0x707070}, {24, 18, 0x808080}, {12, 9, 0x909090}};
            for (const auto& r : rings) {
                canvas.Pen.Color = canvas.Brush.Color = RGBHex(r.rgb);
                canvas.Ellipse(x + 35 - r.rx, y + 6 - r.ry, x + 35 + r.rx, y + 6 + r.ry);
            }
            bool cop = p.side == 1;
            tpal16* pal = cop ? copPal.get() : crookPal.get();
            TintPalette(pal, 1, 24, 1.0, p.colour);
            DrawGmxFrame(&picture, x + 35, y + 6, pal, frame, cop ? CopSet.get() : CrookSet.get());
            colour = p.colour;
            name = names[size_t(i - 1)];
        } else {
            colour = RGBHex(0x808080);
        }
        canvas.Font.Color = colour;
        canvas.Font.Size = 8;
        std::array<std::string, 2> key = KeyLines(SlotKey(i));
        // Over the network a slot says where it is played from, and with
        // which of this PC's keys when here.
        if (!network.empty() && p.active) {
            const int own = SetupSlotLocalKey ? SetupSlotLocalKey(i) : 0;
            const std::array<std::string, 2> ownKey = KeyLines(SlotKey(own >= 1 && own <= SlotCount ? own : i));
            key = {SetupSlotFrom ? SetupSlotFrom(i) : std::string(), own ? ownKey[0] + " " + ownKey[1] : std::string()};
        }
        canvas.TextOut(x, y + 64, FitText(key[0], 8, SlotTextWidth));
        canvas.TextOut(x, y + 80, FitText(key[1], 8, SlotTextWidth));
        // Below the keyboard key: the side, then the pad, each on a line of
        // its own that the frame takes in.
        int below = y + 96;
        if (p.active && SidesShown()) {
            DrawSlotSide(canvas, x, below, p);
            below += 16;
        }
        const std::string pad = PadKeyName(i);
        if (!pad.empty()) {
            canvas.Font.Color = colour;
            canvas.TextOut(x, below, FitText(pad, 8, SlotTextWidth));
            below += 16;
        }
        canvas.Font.Color = colour;
        canvas.Font.Size = SlotNameSize;
        canvas.TextOut(x, y + 32, name[0]);
        if (!name[1].empty()) canvas.TextOut(x, y + 32 + SlotNamePitch, name[1]);
        if (ChoosingKey ? i == KeySlot : i == SetupSlot) {
            canvas.Pen.Width = 2;
            // The slot whose key is being chosen is framed in the refusal's warm colour.
            canvas.Pen.Color = RGBHex(ChoosingKey ? 0xFF8060 : 0xE0E0A0);
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(x - 4, y - 30, x + 75, std::max(y + 100, below));
            canvas.Brush.Style = bsSolid;
        }
    }

    DrawSelectedName(canvas);

    if (ChoosingKey) {
        DrawHintLine(canvas, Tr("Key and ENTER - take it      ARROWS - another player      BACKSPACE - own key      ESC - back"));
        return;
    }
    if (!network.empty()) return DrawNetworkHint(canvas, problem.empty());
    std::vector<std::string> parts;
    if (SetupSlot != 0) parts = {Tr("Another key - another player"), Tr("Pressing again - switch off"), Tr("J - name")};
    else parts = {Tr("Your key - switch on"), Tr("Pressing again - switch off")};
    if (IsVersus()) parts.push_back(Tr("P - side"));
    if (problem.empty()) parts.push_back(Tr("ENTER - done"));
    // Non-breaking spaces: the line may wrap, but never inside this part.
    std::string keyKey = Tr("K - another key");
    for (size_t at; (at = keyKey.find(' ')) != std::string::npos;) keyKey.replace(at, 1, "\u00a0");
    parts.push_back(keyKey);
    std::string phonesKey = PhonesOpen() ? Tr("T - close the phones") : Tr("T - phones");
    for (size_t at; (at = phonesKey.find(' ')) != std::string::npos;) phonesKey.replace(at, 1, "\u00a0");
    parts.push_back(phonesKey);
    parts.push_back(Unbroken(Tr("H - network game")));
    std::string hint;
    for (const std::string& part : parts) hint += (hint.empty() ? "" : "      ") + part;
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
    canvas.FillRect({195, 145, 605, 305});
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 2;
    canvas.Rectangle(200, 150, 600, 300);
    TextCanvas = &canvas;
    DrawTextBox(NamePrompt, 24, 200, 150, 400, 50, 12, 1, 1, RGBHex(0x303030), NameColour);
    DrawTextBox(ToUtf8(NameShown(TickCount())), 36, 200, 200, 400, 100, 18, 1, 1, RGBHex(0x303030), NameColour);
    DrawNameEntryHint(canvas);
}

void DrawNameEntryHint(TCanvas& canvas) {
    // The screen beneath is frozen with its own hint, which says nothing of
    // the box; the box's hint takes its place on the black foot of the screen.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 550, 800, 600});
    DrawHintLine(canvas, Tr("ENTER confirms      ESC leaves it unchanged"));
}
