#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string dataDir;
bool dataDirSet = false;

std::string ExeFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}
}

const std::string& DataDir() {
    if (!dataDirSet) {
        dataDir = ExeFolder();
        dataDirSet = true;
    }
    return dataDir;
}

void SetDataDir(const std::string& dir) {
    dataDir = dir;
    if (dataDir.empty()) dataDir = "./";
    if (dataDir.back() != '/') dataDir += '/';
    dataDirSet = true;
}

std::string DataPath(const std::string& relative) { return DataDir() + relative; }

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    std::string tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (error) *error = tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    int err = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        if (error) *error = tmp + ": " + std::strerror(err ? err : EIO);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    content = ss.str();
    return true;
}

std::string ExecutableFolder() { return ExeFolder(); }

bool HoldsGameData(const std::string& dir) {
    std::error_code ec;
    for (const char* sub : {"Gmx", "Graphics", "Menu", "Sounds"})
        if (!std::filesystem::is_directory(std::filesystem::path(dir) / sub, ec)) return false;
    return true;
}

namespace {
std::string WithSlash(std::string dir) {
    if (dir.empty()) dir = "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}
// "/usr/bin/../share/hlidka/" reads better in a message as "/usr/share/hlidka/".
std::string Tidy(const std::string& dir) {
    std::string s = std::filesystem::path(dir).lexically_normal().string();
    return WithSlash(s);
}
}  // namespace

tdatasearch FindGameData(const std::string& exeFolder, const std::string& shareFromExe, const std::string& chosen) {
    tdatasearch found;
    found.besideProgram = HoldsGameData(exeFolder);
    std::vector<std::string> places;
    if (!chosen.empty()) {
        places.push_back(WithSlash(chosen));
    } else {
        places.push_back(Tidy(exeFolder));
        if (!shareFromExe.empty()) places.push_back(Tidy(WithSlash(exeFolder) + shareFromExe));
    }
    for (const std::string& p : places) {
        found.looked.push_back(p);
        if (HoldsGameData(p)) {
            found.dir = p;
            break;
        }
    }
    return found;
}

std::string UserDataFolder() {
    // Relative values are to be ignored, as every other desktop program does.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg) + "hlidka/";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
        const passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir && pw->pw_dir[0]) h = pw->pw_dir;
    }
    if (h.empty()) return "";
    return WithSlash(h) + ".local/share/hlidka/";
}

namespace {
std::string ownFilesFolder;
}

void SetOwnFilesFolder(const std::string& dir) { ownFilesFolder = dir.empty() ? "" : WithSlash(dir); }
const std::string& OwnFilesFolder() { return ownFilesFolder; }
std::string OwnFilePath(const std::string& name) { return ownFilesFolder + name; }

bool MakeOwnFilesFolder(std::string* error) {
    if (ownFilesFolder.empty()) return true;
    // One step at a time, each new folder private to the player as the
    // desktop's rules for these folders ask.
    for (size_t at = ownFilesFolder.find('/', 1); at != std::string::npos; at = ownFilesFolder.find('/', at + 1)) {
        std::string part = ownFilesFolder.substr(0, at);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        if (error) *error = part + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (stat(ownFilesFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = ownFilesFolder + ": not a folder";
        return false;
    }
    return true;
}
