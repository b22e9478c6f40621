// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

namespace {
// A save's temporary file is "<file>.new-" and six letters or digits; the
// name is unique per save, so two copies of the game saving the same file at
// once never write into each other's temporary file.
constexpr const char* TempMark = ".new-";
constexpr size_t TempLetters = 6;

std::string RandomLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Fresh from the system each time: two games (or a forked copy) never
    // walk the same sequence of names.
    std::random_device device;
    uint64_t bits = uint64_t(device()) << 32 | device();
    std::string s;
    for (size_t i = 0; i < TempLetters; ++i, bits /= sizeof letters - 1) s += letters[bits % (sizeof letters - 1)];
    return s;
}

std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The rename itself reaches the disk only with the folder.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Opens a new temporary file beside `path`, locked for as long as it is
// open so that another game's clean-up leaves it alone.
int OpenTempFile(const std::string& path, std::string& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + TempMark + RandomLetters();
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        ::flock(fd, LOCK_EX);
        // A clean-up that took the file between its making and the lock has
        // removed it: start again with a new one.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    std::string tmp;
    const int fd = OpenTempFile(path, tmp);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, content);
    int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        ::close(fd);
        if (error) *error = tmp + ": " + std::strerror(err ? err : EIO);
        return false;
    }
    // Renamed while still open and locked, so no clean-up can take it first.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        if (error) *error = path + ": " + std::strerror(err);
        return false;
    }
    ::close(fd);
    SyncFolder(FolderAndName(path).first);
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

int RemoveStaleTempFiles(const std::string& path) {
    const auto [folder, name] = FolderAndName(path);
    const std::string prefix = name + TempMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry.size() != prefix.size() + TempLetters || entry.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(entry.begin() + ptrdiff_t(prefix.size()), entry.end(),
                         [](char c) { return std::isalnum(uint8_t(c)) != 0; }))
            continue;
        const std::string full = folder + "/" + entry;
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, now {};
        // Locked: a game is saving through it right now.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(full.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino &&
            ::unlink(full.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

tReadStatus ReadFileLimited(const std::string& path, std::string& content, size_t maxBytes) {
    // Non-blocking, so a named pipe cannot hold the game up; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? tReadStatus::missing : tReadStatus::failed;
    struct stat st {};
    tReadStatus status = tReadStatus::ok;
    std::string bytes;
    if (::fstat(fd, &st) != 0) status = tReadStatus::failed;
    else if (!S_ISREG(st.st_mode)) status = tReadStatus::notAFile;
    else if (uint64_t(st.st_size) > maxBytes) status = tReadStatus::tooLarge;
    else {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        // The file may change while it is read: never more than the limit.
        for (;;) {
            if (done == bytes.size()) {
                if (bytes.size() > maxBytes) {
                    status = tReadStatus::tooLarge;
                    break;
                }
                bytes.resize(std::min(maxBytes + 1, bytes.size() + 4096));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                status = tReadStatus::failed;
                break;
            }
            if (n == 0) break;
            done += size_t(n);
        }
        bytes.resize(done);
        if (status == tReadStatus::ok && done > maxBytes) status = tReadStatus::tooLarge;
    }
    ::close(fd);
    if (status == tReadStatus::ok) content = std::move(bytes);
    return status;
}

std::string ReadProblem(tReadStatus status, size_t maxBytes) {
    switch (status) {
        case tReadStatus::ok: return {};
        case tReadStatus::missing: return "the file is missing";
        case tReadStatus::notAFile: return "not a regular file";
        case tReadStatus::tooLarge: return "larger than " + std::to_string(maxBytes) + " bytes";
        case tReadStatus::failed: break;
    }
    return "the file cannot be read";
}

bool ReadWholeFile(const std::string& path, std::string& content, size_t maxBytes) {
    return ReadFileLimited(path, content, maxBytes) == tReadStatus::ok;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}
