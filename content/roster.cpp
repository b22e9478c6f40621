// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/roster.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/cp1250.h"
#include "platform/paths.h"

namespace {
std::array<std::string, 2> KeyLines(const char* first, const char* second) { return {W(first), W(second)}; }
}  // namespace

// Built straight from the list, with no local copy of the whole table: clang 14
// crashes on a local of this type.
const OneBased<std::array<std::string, 2>, SlotCount> KeyNames{{
    KeyLines("Klávesa", "F1"),       KeyLines("Klávesa", "Q"),          KeyLines("Klávesa", "Ctrl"),
    KeyLines("Klávesa", "Mezerník"), KeyLines("Klávesa", "N"),          KeyLines("Šipka", "Dolů"),
    KeyLines("Numerický", "Insert"), KeyLines("Numerické", "Plus"),     KeyLines("Čudlík myši", "Levý"),
    KeyLines("Čudlík myši", "Pravý"),
}};

std::string SoloName = W("Hráč");

// The name entry takes neither: a "+" would make a team key that reads like
// another team's, and control bytes have no place on the screens.
bool PlainName(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const uint8_t b = uint8_t(c);
        return b < 32 || b == 127 || c == '+';
    });
}

std::string DefaultSlotName(int i) { return W("Hráč ") + std::to_string(i); }

namespace {
const int RosterLines = 12;

// A name longer than a player could type is cut to the length the screens make room for.
bool FitName(std::string& name) {
    if (name.size() <= size_t(MaxNameLength)) return true;
    name.resize(MaxNameLength);
    return false;
}

void AddComplaint(std::string& complaints, const std::string& what) {
    if (!complaints.empty()) complaints += "; ";
    complaints += what;
}
}

void InitRoster() {
    for (int i = 1; i <= SlotCount; ++i) {
        tplayerdef& p = PlayerDefs[i];
        p.active = false;
        p.name = DefaultSlotName(i);
        p.colour = PlayerColours[i];
        p.side = 1;
        p.score = 0;
        p.lives = 0;
    }
    SoloName = W("Hráč");
}

std::string RosterText() {
    std::string out = SoloName + "\r\n\r\n";
    for (int i = 1; i <= SlotCount; ++i)
        out += (PlayerDefs[i].active ? "A " : "N ") + PlayerDefs[i].name + "\r\n";
    return out;
}

std::string ParseRoster(const std::string& text) { return ParseRosterInto(text, PlayerDefs, SoloName); }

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
        defs[i].active = line[0] == 'A';
        defs[i].name = name;
    }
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
        if (!old) return false;
        OneBased<tplayerdef, SlotCount> scratch;
        std::string solo;
        return !ParseRosterInto(*old, scratch, solo).empty();
    });
    if (res.ok() && !res.keptAside.empty())
        std::fprintf(stderr, "hlidka: %s was damaged; it is kept as %s\n", path.c_str(), res.keptAside.c_str());
    if (!res.ok()) std::fprintf(stderr, "hlidka: the players could not be saved: %s\n", res.error.c_str());
    return res;
}

bool SaveRoster(const std::string& path) { return SaveRosterText(RosterText(), path).ok(); }
