// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/roster.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

#include "content/lang.h"
#include "platform/cp1250.h"
#include "platform/paths.h"

namespace {
// A key's own letter is the same in every language.
constexpr ttextid Same(const char* text) { return {"", text}; }
// Rows follow PlayerKeys: slot 7, VK_NUMPAD0, is row 6 and reads "Keypad", "Insert". The two
// "Keypad" entries have different contexts, so a language can word them differently.
constexpr std::array<ttextid, 2> KeyLineIds[SlotCount] = {
    {TrMarkC("key", "Key"), Same("F1")},
    {TrMarkC("key", "Key"), Same("Q")},
    {TrMarkC("key", "Key"), TrMarkC("key", "Ctrl")},
    {TrMarkC("key", "Key"), TrMarkC("key", "Space bar")},
    {TrMarkC("key", "Key"), Same("N")},
    {TrMarkC("key", "Arrow"), TrMarkC("key", "Down")},
    {TrMarkC("keypad 0", "Keypad"), TrMarkC("key", "Insert")},
    {TrMarkC("keypad +", "Keypad"), TrMarkC("key", "Plus")},
    {TrMarkC("key", "Mouse button"), TrMarkC("mouse button", "Left")},
    {TrMarkC("key", "Mouse button"), TrMarkC("mouse button", "Right")},
};
}  // namespace

const tkeynames KeyNames;

std::array<std::string, 2> tkeynames::operator[](int slot) const {
    assert(slot >= 1 && slot <= SlotCount);
    const std::array<ttextid, 2>& ids = KeyLineIds[slot - 1];
    // An empty context, as Same gives, means the text is shown as it stands; anything else, a null
    // context included, goes through Tr.
    auto text = [](const ttextid& t) { return t.context && !*t.context ? std::string(t.id) : Tr(t); };
    return {text(ids[0]), text(ids[1])};
}

// Set before main starts, in whatever language Tr answers in by then; InitRoster sets it again.
std::string SoloName = DefaultSoloName();

std::string DefaultSoloName() { return W(Tr(TrMarkC("default name", "Player"))); }
std::string DefaultSlotName(int slot) {
    return W(Fill(Tr(TrMarkC("default name", "Player {number}")), {{"number", std::to_string(slot)}}));
}

bool IsDefaultName(const std::string& name) {
    // The current language alone would not do: a name saved under one language may be read under
    // another. Only the beginning has to match, so "Player 3" counts, and so does "Players".
    for (const std::string& word : TextsInEveryLanguage(TrMarkC("default name", "Player"))) {
        const std::string prefix = W(word);
        // An empty prefix would match every name.
        if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

// The name entry takes neither: a "+" would make a team key that reads like
// another team's, and control bytes have no place on the screens.
bool PlainName(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, Windows-1250 letters above 127 are negative and would be refused
        // as below 32 without this cast.
        const uint8_t b = uint8_t(c);
        return b < 32 || b == 127 || c == '+';
    });
}

namespace {
const int RosterLines = 12;

// A name longer than a player could type is cut to the length the screens make room for.
bool FitName(std::string& name) {
    // Windows-1250 has one byte per letter, so the cut cannot split a character. False means the
    // name was shortened but is still usable.
    if (name.size() <= size_t(MaxNameLength)) return true;
    name.resize(MaxNameLength);
    return false;
}

void AddComplaint(std::string& complaints, const std::string& what) {
    if (!complaints.empty()) complaints += "; ";
    complaints += what;
}
}

// Has to run before LoadRoster, because parsing overwrites only what it accepts. Colours come from
// the set in use, so an earlier UsePlayerColours choice survives.
void InitRoster() {
    for (int i = 1; i <= SlotCount; ++i) {
        tplayerdef& p = PlayerDefs[i];
        p.active = false;
        p.name = DefaultSlotName(i);
        p.colour = PlayerColours[i];
        p.side = 1;
    }
    SoloName = DefaultSoloName();
}

void UsePlayerColours(bool colourBlind) {
    PlayerColours = colourBlind ? ColourBlindPlayerColours : DefaultPlayerColours;
    ColourBlindColoursInUse = colourBlind;
    // Slots hold copies of their colours, so changing PlayerColours alone would leave them on the
    // old set. Entries 11 and 12, the sides, have no slot.
    for (int i = 1; i <= SlotCount; ++i) PlayerDefs[i].colour = PlayerColours[i];
}

// One name line, one empty line and ten slots make the twelve lines that RosterLines expects. Side
// and colour are not written, so a chosen side does not outlast the program.
std::string RosterText() {
    std::string out = SoloName + "\r\n\r\n";
    for (int i = 1; i <= SlotCount; ++i)
        out += (PlayerDefs[i].active ? "A " : "N ") + PlayerDefs[i].name + "\r\n";
    return out;
}

std::string ParseRoster(const std::string& text) { return ParseRosterInto(text, PlayerDefs, SoloName); }

// Each line is judged by itself: a bad one adds a complaint and leaves its target as it was, and
// reading goes on. The caller's earlier values are thus the defaults.
std::string ParseRosterInto(const std::string& text, OneBased<tplayerdef, SlotCount>& defs, std::string& soloName) {
    std::string complaints;
    std::vector<std::string> lines = SplitLines(text);

    if (!lines.empty()) {
        std::string solo = lines[0];
        if (solo.empty()) {
            AddComplaint(complaints, "line 1 holds no name");
        } else if (!PlainName(solo)) {
            AddComplaint(complaints, "line 1 holds a \"+\" or a control character");
        } else {
            if (!FitName(solo)) AddComplaint(complaints, "line 1 is too long");
            soloName = solo;
        }
    }
    // Line 2 is empty in every file the game writes, and it is not read.
    for (int i = 1; i <= SlotCount; ++i) {
        size_t at = size_t(i) + 1;
        if (at >= lines.size()) break;
        const std::string& line = lines[at];
        std::string lineNo = "line " + std::to_string(at + 1);
        // A marker and a separator come before the name; without a name
        // there is nothing to keep.
        if (line.size() < 3) {
            AddComplaint(complaints, lineNo + " holds no name");
            continue;
        }
        std::string name = line.substr(2);
        if (!PlainName(name)) {
            AddComplaint(complaints, lineNo + " holds a \"+\" or a control character");
            continue;
        }
        if (!FitName(name)) AddComplaint(complaints, lineNo + " is too long");
        // Reached only once the name has passed, so a refused line changes neither field. Any
        // marker other than "A" switches the slot off, and the separator is not checked.
        defs[i].active = line[0] == 'A';
        defs[i].name = name;
    }
    // A short file is a complaint even if every line present was good; slots past its end keep
    // their values.
    if (lines.size() < size_t(RosterLines))
        AddComplaint(complaints, "only " + std::to_string(lines.size()) + " of 12 lines");
    return complaints;
}

bool LoadRoster(const std::string& path) {
    RemoveStaleTempFiles(path);
    std::string text;
    std::string complaints;
    const tReadStatus read = ReadFileLimited(path, text, MaxRosterBytes);
    if (read == tReadStatus::missing) return true;  // first run: the defaults stand
    if (read == tReadStatus::notAFolder)
        complaints = PathProblem(path);
    else if (read != tReadStatus::ok)
        complaints = ReadProblem(read, MaxRosterBytes);
    else
        complaints = ParseRoster(text);
    if (complaints.empty()) return true;
    std::fprintf(stderr, "hlidka: %s: %s; kept what could be read, defaults for the rest\n", path.c_str(),
                 complaints.c_str());
    return false;
}

tsaveresult SaveRosterText(const std::string& text, const std::string& path) {
    // The last save wins: the line-up on disk is whatever this machine was
    // set to last. Only a damaged file is kept aside rather than replaced.
    tsaveresult res = SaveOwnFile(path, MaxRosterBytes, [&text](const std::string* old, std::string& content) {
        content = text;
        // The new content is set before this return, so it is written either way; the result only
        // says whether the old file is kept aside.
        if (!old) return false;
        // Parsing into throwaway slots leaves the line-up in play untouched, which the saving
        // thread relies on. Any complaint counts as damage, even a single name of 16 bytes.
        OneBased<tplayerdef, SlotCount> scratch;
        std::string solo;
        return !ParseRosterInto(*old, scratch, solo).empty();
    });
    if (res.ok() && !res.keptAside.empty())
        std::fprintf(stderr, "hlidka: %s was damaged; it is kept as %s\n", path.c_str(), res.keptAside.c_str());
    if (!res.ok()) std::fprintf(stderr, "hlidka: the players could not be saved: %s\n", res.error.c_str());
    return res;
}

// RosterText reads the globals here, on the calling thread; to save on another thread, make the
// text first and pass it to SaveRosterText.
bool SaveRoster(const std::string& path) { return SaveRosterText(RosterText(), path).ok(); }
