// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replays.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/clips.h"
#include "content/modes.h"
#include "platform/cp1250.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* ReplayExtension = ".vhr";

// A game text (UTF-8) as a part of a file name: plain letters and digits,
// the letters of the game's languages without their marks, everything else
// a single dash.
std::string Slug(const std::string& utf8) {
    static const std::u32string marked =
        U"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäöüÄÖÜßłŁąęćńśźżĄĘĆŃŚŹŻàâçèêëîïôùûÿñÀÂÇÈÊËÎÏÔÙÛÑľĺŕĽĹŔ";
    static const std::string plain =
        "acdeeinorstuuyzacdeeinorstuuyzaouaousllaecnszzaecnszzaaceeeiiouuynaaceeeiiouunllrllr";
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        const size_t at = marked.find(c);
        char p = at != std::u32string::npos ? plain[at] : c < 0x80 ? char(std::tolower(int(c))) : '-';
        if (!std::isalnum(uint8_t(p))) p = '-';
        if (p == '-' && (out.empty() || out.back() == '-')) continue;
        out += p;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// Whether a file name is one the game gave a replay: the date and time, the
// mode and the room ("2026-12-15_21-04-33_kral-baru_hospoda.vhr", maybe with
// "-2" for a second match of the same second). Only these are counted and
// cleared away; a replay a player put there under a name of his own stays.
bool OwnReplayName(const std::string& name) {
    static const char shape[] = "dddd-dd-dd_dd-dd-dd_";
    const size_t head = sizeof shape - 1, ext = std::strlen(ReplayExtension);
    if (name.size() <= head + ext || name.compare(name.size() - ext, ext, ReplayExtension) != 0) return false;
    for (size_t i = 0; i < head; ++i)
        if (shape[i] == 'd' ? !std::isdigit(uint8_t(name[i])) : name[i] != shape[i]) return false;
    int parts = 1;
    bool empty = true;
    for (size_t i = head; i < name.size() - ext; ++i) {
        const char c = name[i];
        if (c == '_') {
            if (empty) return false;
            ++parts;
            empty = true;
        } else if ((c >= 'a' && c <= 'z') || std::isdigit(uint8_t(c)) || c == '-') {
            empty = false;
        } else {
            return false;
        }
    }
    return parts == 2 && !empty;
}

std::mutex writing;
// The last match's writer. When the game is ended from outside its loop
// (Xlib ends the process when the X server goes away) the replay is still
// finished: a thread left joinable at exit would abort the whole process.
struct twriter {
    std::thread thread;
    ~twriter() {
        if (thread.joinable()) thread.join();
    }
} writer;
}  // namespace

std::string ReplayFolder() { return OwnFilePath("replays") + "/"; }

std::string ReplayFileName(const treplay& r) {
    const std::time_t when = std::time_t(r.recordedAt);
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local);
    const std::string room = r.tour ? Slug(RoomNames[1]) + "-" + Slug(RoomNames[2]) : Slug(RoomNames[r.room]);
    return std::string(date) + "_" + Slug(ModeNames[r.mode]) + "_" + room + ReplayExtension;
}

bool KeepReplay(const treplay& r, const std::string& folder, std::string* written) {
    const std::string bytes = ReplayBytes(r);
    // Nothing is written that the game would refuse to play.
    treplay check;
    std::string why;
    if (ParseReplay(bytes, check, why) != treplayread::ok) {
        std::fprintf(stderr, "hlidka: the match's replay is not kept: %s\n", why.c_str());
        return false;
    }
    std::error_code ec;
    if (!fs::create_directories(folder, ec) && ec) {
        std::fprintf(stderr, "hlidka: the match's replay is not kept: cannot make the folder %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return false;
    }
    const std::string name = ReplayFileName(r);
    std::string path = folder + name;
    // Two matches ended within one second keep both.
    for (int n = 2; fs::exists(path, ec) && n < 100; ++n)
        path = folder + name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ReplayExtension;
    std::string error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        std::fprintf(stderr, "hlidka: the match's replay is not kept: %s\n", error.c_str());
        return false;
    }
    // The names begin with the date and time, so they sort oldest first.
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (fs::is_regular_file(e.symlink_status(ec)) && OwnReplayName(e.path().filename().string()))
            kept.push_back(e.path().string());
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i + KeptReplays < kept.size(); ++i) {
        fs::remove(kept[i], ec);
        for (tclipkind kind : {tclipkind::last, tclipkind::whole}) {
            const std::string clip = ClipFileOf(kept[i], kind);
            if (fs::is_regular_file(fs::symlink_status(clip, ec))) fs::remove(clip, ec);
        }
    }
    if (written) *written = path;
    return true;
}

void KeepReplayInBackground(const treplay& r) {
    std::lock_guard<std::mutex> guard(writing);
    if (writer.thread.joinable()) writer.thread.join();
    writer.thread = std::thread([copy = r] {
        std::string path;
        if (KeepReplay(copy, ReplayFolder(), &path) && ReplayKeptHook) ReplayKeptHook(path);
    });
}

void FinishKeepingReplays() {
    std::lock_guard<std::mutex> guard(writing);
    if (writer.thread.joinable()) writer.thread.join();
}
