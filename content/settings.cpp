// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/settings.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "content/controls.h"
#include "content/roster.h"

namespace {

// Turns the settings file into a tsettings value and back, driven by one table that gives each
// known setting its reader and writer. LoadSettings reads the bytes and hands them to
// ParseSettings, which fills Settings and keeps the raw lines in SettingsFile; SaveSettings feeds
// both to SettingsText and writes the result through SaveSettingsText. The kept lines let a save
// leave comments and unknown names in place, so a load should come before the first save.
// Command-line overrides are laid over a copy in EffectiveSettings and never reach the file.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool IsComment(const std::string& trimmed) { return trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';'; }

// The setting a line sets, or empty for a comment or a line that sets nothing.
std::string NameOf(const std::string& line, std::string* value = nullptr) {
    const std::string t = Trim(line);
    if (IsComment(t)) return {};
    // The first "=" splits the line, so a value may hold another one. "= 5" gives an empty name,
    // which ParseSettings takes for damage. A "#" after a value is part of the value, not a
    // comment.
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return {};
    if (value) *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

// Takes digits only, so a sign or a space inside is refused, while "007" reads as 7. Both bounds
// are included, and out is untouched on a refusal.
bool ReadWhole(const std::string& v, int32_t lo, int32_t hi, int32_t& out) {
    // Six digits at most keep strtol and the cast to int32_t clear of overflow.
    if (v.empty() || v.size() > 6) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    const long n = std::strtol(v.c_str(), nullptr, 10);
    if (n < lo || n > hi) return false;
    out = int32_t(n);
    return true;
}

// Case matters: "Yes" is refused. Whichever of the words was read, a save writes back "yes" or
// "no".
bool ReadYesNo(const std::string& v, bool& out) {
    if (v == "yes" || v == "true" || v == "on" || v == "1") return out = true, true;
    if (v == "no" || v == "false" || v == "off" || v == "0") return out = false, true;
    return false;
}

// The phones' address goes to the web server's own option string, so only
// a plain IPv4 address is taken: nothing in the file can add ports or options.
bool ReadAddress(const std::string& v, std::string& out) {
    // An empty value is an answer, not a refusal: it clears the address.
    if (v.empty()) return out.clear(), true;
    in_addr a;
    if (v.size() > 15 || inet_pton(AF_INET, v.c_str(), &a) != 1) return false;
    out = v;
    return true;
}

// A catalogue's code: letters, then perhaps "_" and a region ("pt_BR").
bool ReadLanguage(const std::string& v, std::string& out) {
    if (v.size() > 8) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // An underscore needs two characters before it and one after: "pt_BR" passes with it at
        // index 2, "p_BR" and "cs_" do not. Digits, dots and slashes are refused anywhere. An
        // empty value skips the loop and is accepted.
        if (!letter && !(c == '_' && i >= 2 && i + 1 < v.size())) return false;
    }
    out = v;
    return true;
}

// The name_tags reader compares against these same words, so what is written can be read again.
const char* NameTagsWord(tnametags t) {
    switch (t) {
    case tnametags::always: return "always";
    case tnametags::never: return "never";
    default: return "start";
    }
}

std::string KeyName(int slot) { return "key" + std::to_string(slot); }

// One setting: its name in the file, the comment a new file gives it, how
// its value reads and is written.
struct tsettingline {
    std::string name;
    // Null for a setting that is added without a blank line and comment of its own, as key2 to
    // key10 are under key1.
    const char* comment;
    // Returns false to refuse a value.
    std::function<bool(const std::string&, tsettings&)> read;
    // Must give text that read accepts, or the next load would complain about the game's own file.
    std::function<std::string(const tsettings&)> write;
    // Ends the complaint "name = value is not ...", so it is worded to follow "not".
    const char* expected;
};

// The order here is the order in which a new file lists the settings.
std::vector<tsettingline> SettingLines() {
    // Makes the reader (first) and the writer (second) of a yes-or-no field from a pointer to that
    // member.
    auto yesNo = [](bool tsettings::*field) {
        return std::pair{[field](const std::string& v, tsettings& s) { return ReadYesNo(v, s.*field); },
                         [field](const tsettings& s) { return std::string(s.*field ? "yes" : "no"); }};
    };
    std::vector<tsettingline> lines;
    lines.push_back({"language", "The language the game speaks (cs, en, ...); empty: the system's (--language: for one run).",
                     [](const std::string& v, tsettings& s) { return ReadLanguage(v, s.language); },
                     [](const tsettings& s) { return s.language; }, "a language code such as cs or en, or nothing"});
    lines.push_back({"volume", "The effects' volume: 10 as loud as the game plays, each step down 3 dB less, 0 silent.",
                     [](const std::string& v, tsettings& s) { return ReadWhole(v, 0, VolumeSteps, s.volume); },
                     [](const tsettings& s) { return std::to_string(s.volume); }, "a whole number from 0 to 10"});
    auto fs = yesNo(&tsettings::fullScreen);
    lines.push_back({"full_screen", "yes: full screen; no: in a window (--window: in a window for one run).", fs.first,
                     fs.second, "yes or no"});
    lines.push_back({"frame_rate", "At most this many pictures a second; 0 at every refresh of the display.",
                     [](const std::string& v, tsettings& s) { return ReadWhole(v, 0, MaxFrameRate, s.frameRate); },
                     [](const tsettings& s) { return std::to_string(s.frameRate); }, "a whole number from 0 to 1000"});
    lines.push_back({"name_tags", "Players' names over their figures: start (the first three seconds), always or never.",
                     [](const std::string& v, tsettings& s) {
                         for (tnametags t : {tnametags::start, tnametags::always, tnametags::never})
                             if (v == NameTagsWord(t)) return s.nameTags = t, true;
                         return false;
                     },
                     [](const tsettings& s) { return std::string(NameTagsWord(s.nameTags)); }, "start, always or never"});
    auto nu = yesNo(&tsettings::numbers);
    lines.push_back({"numbers", "yes: each figure carries its player's number over its head.", nu.first, nu.second,
                     "yes or no"});
    auto cb = yesNo(&tsettings::colourBlind);
    lines.push_back({"colour_blind", "yes: player colours that stay apart for every kind of colour vision.", cb.first,
                     cb.second, "yes or no"});
    auto pd = yesNo(&tsettings::pauseOnPhoneDrop);
    lines.push_back({"pause_on_phone_drop", "yes: a match pauses when a phone in it drops.", pd.first, pd.second,
                     "yes or no"});
    lines.push_back({"phones_address", "The address the phones reach the game at; empty: found by the game.",
                     [](const std::string& v, tsettings& s) { return ReadAddress(v, s.phonesHost); },
                     [](const tsettings& s) { return s.phonesHost; }, "an IPv4 address such as 192.168.1.20, or nothing"});
    lines.push_back({"phones_port", "The port the phones connect to; 0: any free one (a fixed one lets a firewall let them in).",
                     [](const std::string& v, tsettings& s) {
                         int32_t p = 0;
                         // 0 passes, 80 is refused and 8080 is taken: ports below 1024 are
                         // normally kept for privileged programs.
                         if (!ReadWhole(v, 0, 65535, p) || (p != 0 && p < 1024)) return false;
                         s.phonesPort = p;
                         return true;
                     },
                     [](const tsettings& s) { return std::to_string(s.phonesPort); }, "0, or a port from 1024 to 65535"});
    for (int slot = 1; slot <= SettingsSlots; ++slot) {
        lines.push_back({KeyName(slot), slot == 1 ? "Each player's key: a letter, F1 to F24, Num0 to Num9, Space, Ctrl, "
                                                    "Down, MouseLeft, Pad2.A and the like." : nullptr,
                         [slot](const std::string& v, tsettings& s) {
                             const uint32_t key = KeyOfToken(v);
                             if (key == 0 || ReservedKey(key)) return false;
                             // A slot's own default is stored as 0, so naming it in the file
                             // equals choosing nothing, and KeepKeysDistinct sees no choice to
                             // drop.
                             s.keys[slot] = key == PlayerKeys[slot] ? 0 : key;
                             return true;
                         },
                         [slot](const tsettings& s) {
                             // Writes the key in force, so a slot left at 0 still shows its
                             // default key in the file.
                             return KeyToken(s.keys[slot] != 0 ? s.keys[slot] : PlayerKeys[slot]);
                         },
                         "a key the game does not keep for itself"});
    }
    return lines;
}

// Built on the first call and unchanged afterwards, so SettingsText can use an index into it
// throughout.
const std::vector<tsettingline>& Lines() {
    static const std::vector<tsettingline> lines = SettingLines();
    return lines;
}

// Two slots can never share a key: of two that would, the later one's
// choice goes, until every key is one slot's.
void KeepKeysDistinct(tsettings& s, std::string& complaints) {
    // A dropped slot falls back to its default, which may clash in turn, so the search starts
    // again after each drop. If slots 1 and 2 chose the same key and slot 3 chose slot 2's
    // default, slot 2 is dropped first, then slot 3. This ends only because the defaults in
    // PlayerKeys differ from one another.
    for (bool changed = true; changed;) {
        changed = false;
        for (int a = 1; a <= SettingsSlots && !changed; ++a) {
            for (int b = a + 1; b <= SettingsSlots && !changed; ++b) {
                const uint32_t ka = s.keys[a] ? s.keys[a] : PlayerKeys[a];
                const uint32_t kb = s.keys[b] ? s.keys[b] : PlayerKeys[b];
                if (ka != kb) continue;
                // Only a choice can be given up: when b stands on its default, the clash comes
                // from a's choice, and a loses it.
                const int drop = s.keys[b] ? b : a;
                if (!complaints.empty()) complaints += "; ";
                complaints += KeyName(drop) + " is the key of player " + std::to_string(drop == b ? a : b) +
                              " as well; player " + std::to_string(drop) + " keeps his own";
                s.keys[drop] = 0;
                changed = true;
            }
        }
    }
}

const char* const Header[] = {
    "# Vrávoravá hlídka: settings, saved by the game the moment one changes.",
    "# One \"name = value\" a line; a line starting with # is a comment. Lines the",
    "# game does not know are kept as they are. Command-line options override a",
    "# setting for one run (hlidka --help).",
};

}  // namespace

tsettings EffectiveSettings() {
    tsettings s = Settings;
    // The optional is tested, not the value in it, so an override of false, 0 or an empty text
    // still counts.
    if (SettingOverrides.fullScreen) s.fullScreen = *SettingOverrides.fullScreen;
    if (SettingOverrides.frameRate) s.frameRate = *SettingOverrides.frameRate;
    if (SettingOverrides.phonesHost) s.phonesHost = *SettingOverrides.phonesHost;
    if (SettingOverrides.language) s.language = *SettingOverrides.language;
    return s;
}

std::string SettingsFilePath() {
    const std::string folder = UserConfigFolder();
    // The name is appended directly, so the folder must end in a slash.
    return folder.empty() ? std::string() : folder + "settings.ini";
}

std::string ParseSettings(const std::string& text, tsettings& out, tsettingsfile& file) {
    out = tsettings{};
    file = tsettingsfile{};
    std::string complaints;
    auto complain = [&](const std::string& what) {
        if (!complaints.empty()) complaints += "; ";
        complaints += what;
    };
    // Returns before any line is split: the defaults stand and no line is kept.
    if (text.find('\0') != std::string::npos) {
        file.damaged = true;
        complain("it is not a text file");
        return complaints;
    }
    file.lines = SplitLines(text);
    // An editor's stray carriage returns go, so the file reads the same once written back.
    for (std::string& line : file.lines)
        while (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and comments count too, so the number matches what an editor shows.
    int lineNo = 0;
    for (const std::string& line : file.lines) {
        ++lineNo;
        std::string value;
        const std::string name = NameOf(line, &value);
        if (name.empty()) {
            if (!IsComment(Trim(line))) {
                file.damaged = true;
                complain("line " + std::to_string(lineNo) + " is neither a comment nor \"name = value\"");
            }
            continue;
        }
        // A name found in no entry passes without complaint; its line stays in file.lines for the
        // next save.
        for (const tsettingline& l : Lines()) {
            if (l.name != name) continue;
            // Reading into a copy keeps a refused value from leaving a partial change in out.
            tsettings trial = out;
            if (l.read(value, trial))
                out = trial;
            else
                complain(name + " = " + value + " is not " + l.expected + "; the default is used");
            break;
        }
    }
    // Runs after the last line, since keys can clash halfway through a sound file: when players 1
    // and 2 swap defaults, key1 clashes until key2 is read.
    KeepKeysDistinct(out, complaints);
    return complaints;
}

std::string SettingsText(const tsettings& s, const tsettingsfile& file) {
    std::string out;
    std::vector<bool> written(Lines().size(), false);
    // A damaged file's lines are not carried over: the text starts afresh with the header and
    // every setting.
    if (file.lines.empty() || file.damaged)
        for (const char* h : Header) out += std::string(h) + "\n";
    if (!file.damaged) {
        for (const std::string& line : file.lines) {
            const std::string name = NameOf(line);
            size_t k = 0;
            while (k < Lines().size() && Lines()[k].name != name) ++k;
            // Comments, blank lines and unknown names go out as they were read.
            if (name.empty() || k == Lines().size()) {
                out += line + "\n";
                continue;
            }
            // A setting named on two lines gets its present value on both, so they cannot disagree
            // at the next load.
            out += name + " = " + Lines()[k].write(s) + "\n";
            written[k] = true;
        }
    }
    for (size_t k = 0; k < Lines().size(); ++k) {
        if (written[k]) continue;
        if (Lines()[k].comment) out += std::string("\n# ") + Lines()[k].comment + "\n";
        out += Lines()[k].name + " = " + Lines()[k].write(s) + "\n";
    }
    return out;
}

bool LoadSettings(const std::string& path) {
    Settings = tsettings{};
    SettingsFile = tsettingsfile{};
    if (path.empty()) return true;
    RemoveStaleTempFiles(path);
    std::string text, complaints;
    const tReadStatus read = ReadFileLimited(path, text, MaxSettingsBytes);
    if (read == tReadStatus::missing) return true;
    if (read == tReadStatus::notAFolder) {
        complaints = PathProblem(path);
        // Makes the next SettingsText write a complete new file, as no lines were read to keep.
        SettingsFile.damaged = true;
    } else if (read != tReadStatus::ok) {
        complaints = ReadProblem(read, MaxSettingsBytes);
        SettingsFile.damaged = true;
    } else {
        complaints = ParseSettings(text, Settings, SettingsFile);
    }
    if (complaints.empty()) return true;
    std::fprintf(stderr, "hlidka: %s: %s\n", path.c_str(), complaints.c_str());
    return false;
}

tsaveresult SaveSettingsText(const std::string& text, const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string error;
    // A path without a slash lies in the current folder, so there is no folder to make.
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash + 1), &error)) {
        tsaveresult res;
        res.trouble = tFileTrouble::other;
        res.error = error;
        std::fprintf(stderr, "hlidka: the settings could not be saved: %s\n", error.c_str());
        return res;
    }
    // The old content is judged as it stands on disk at this moment, not by SettingsFile, which
    // describes an earlier reading. Null means there was no old file. Parsing into locals leaves
    // the globals alone.
    tsaveresult res = SaveOwnFile(path, MaxSettingsBytes, [&text](const std::string* old, std::string& content) {
        content = text;
        if (!old) return false;
        tsettings scratch;
        tsettingsfile file;
        ParseSettings(*old, scratch, file);
        return file.damaged;
    });
    if (res.ok() && !res.keptAside.empty())
        std::fprintf(stderr, "hlidka: %s was damaged; it is kept as %s\n", path.c_str(), res.keptAside.c_str());
    if (!res.ok()) std::fprintf(stderr, "hlidka: the settings could not be saved: %s\n", res.error.c_str());
    return res;
}

bool SaveSettings(const std::string& path) {
    if (path.empty()) return false;
    const std::string text = SettingsText(Settings, SettingsFile);
    const bool ok = SaveSettingsText(text, path).ok();
    // What now stands on disk is the file the next save keeps lines of.
    if (ok) {
        tsettings scratch;
        // ParseSettings resets what it fills, so the values go to a scratch and Settings stays as
        // it is. This also clears the damaged mark, so later saves keep lines again; after a
        // failed save it stays for the next try.
        ParseSettings(text, scratch, SettingsFile);
    }
    return ok;
}
