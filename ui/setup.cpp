// The player set-up screen and the name box.
#include <string>

#include "content/roster.h"
#include "content/screens.h"
#include "platform/cp1250.h"
#include "ui/UGrMenu.h"
#include "world/match.h"

namespace {

bool IsVersus() { return GameMode >= 6 && GameMode <= 10; }

bool StartsWithDefaultName(const std::string& name) {
    static const std::string prefix = W("Hráč");
    return name.compare(0, prefix.size(), prefix) == 0;
}

bool ValidSlot(int slot) { return slot >= 1 && slot <= SlotCount; }

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

void CloseNameEntry() {
    ScrNameEntry = false;
    if (NameSlot > 0) ScrPlayerSetup = true;
    else ScrRoomChoice = true;
}

}  // namespace

std::string SetupProblem() {
    int police = 0, crooks = 0;
    for (int i = 1; i <= SlotCount; ++i) {
        if (!PlayerDefs[i].active) continue;
        if (PlayerDefs[i].side == 1) ++police;
        else if (PlayerDefs[i].side == 2) ++crooks;
    }
    if (police + crooks < 2) return W("(Abyste mohli začít, musíte aktivovat aspoň dva hráče...)");
    if (GameMode == 6) {
        if (police == 0)
            return W("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní stranu. "
                     "Zatím jste všichni zloduši...)");
        if (crooks == 0)
            return W("(Abyste mohli začít, musíte se rozdělit na dva týmy. Klávesou P hráč změní stranu. "
                     "Zatím jste všichni policisti...)");
    }
    return {};
}

void PlayerSetupKey(uint16_t Key) {
    MenuResult = 0;
    for (int i = 1; i <= SlotCount; ++i) {
        if (PlayerKeys[i] != Key) continue;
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
    switch (Key) {
        case 13:
            if (SetupSlot != 0) SetupSlot = 0;
            else if (SetupProblem().empty()) MenuResult = 1;
            break;
        case 27: MenuResult = -1; break;
        case 37:
            for (int i = SetupSlot - 1; i >= 1; --i)
                if (PlayerDefs[i].active) { SetupSlot = i; break; }
            break;
        case 39:
            for (int i = SetupSlot + 1; i <= SlotCount; ++i)
                if (PlayerDefs[i].active) { SetupSlot = i; break; }
            break;
        case 74:
            if (SetupSlot != 0) {
                const tplayerdef& p = PlayerDefs[SetupSlot];
                NameSlot = SetupSlot;
                NameText = StartsWithDefaultName(p.name) ? std::string() : p.name;
                // A name from an edited players.cfg may be longer than the box allows.
                if (NameText.size() > size_t(MaxNameLength)) NameText.resize(MaxNameLength);
                NamePrompt = W("Zadej jméno:");
                NameColour = p.colour;
                NameCursor = int32_t(NameText.size());
                NameSkipChar = true;
                ScrPlayerSetup = false;
                ScrNameEntry = true;
            }
            break;
        case 80:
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
        NamePrompt = W("Zadej své jméno");
    } else {
        NamePrompt = W("Změň nebo ENTERem potvrď své jméno");
    }
    if (NameText.size() > size_t(MaxNameLength)) NameText.resize(MaxNameLength);
    NameColour = 0xE0E0E0;
    NameSlot = 0;
    NameCursor = int32_t(NameText.size());
    NameSkipChar = false;
    ScrNameEntry = true;
}

void NameEntryKey(uint16_t Key) {
    int32_t len = int32_t(NameText.size());
    if (NameCursor < 0 || NameCursor > len) NameCursor = len;
    switch (Key) {
        case 8:
            if (NameCursor > 0) {
                NameText.erase(size_t(NameCursor - 1), 1);
                --NameCursor;
            }
            break;
        case 46:
            if (NameCursor < len) NameText.erase(size_t(NameCursor), 1);
            break;
        case 37:
            if (NameCursor > 0) --NameCursor;
            break;
        case 39:
            if (NameCursor < len) ++NameCursor;
            break;
        case 36: NameCursor = 0; break;
        case 35: NameCursor = len; break;
        case 13: {
            std::string name = Trimmed(NameText);
            if (name.empty()) break;
            if (NameSlot > 0 && ValidSlot(NameSlot)) PlayerDefs[NameSlot].name = name;
            else SoloName = name;
            CloseNameEntry();
            break;
        }
        case 27: CloseNameEntry(); break;
        default: break;
    }
}

void NameEntryChar(uint8_t ch) {
    if (NameSkipChar) {
        NameSkipChar = false;
        return;
    }
    if (ch < 32 || ch == '+' || NameText.size() >= size_t(MaxNameLength)) return;
    if (NameCursor < 0 || NameCursor > int32_t(NameText.size())) NameCursor = int32_t(NameText.size());
    NameText.insert(NameText.begin() + NameCursor, char(ch));
    ++NameCursor;
}

void DrawPlayerSetup(TCanvas&, TBitmap&) {}
void DrawNameEntry(TCanvas&) {}
