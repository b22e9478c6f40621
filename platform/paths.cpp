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

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error, int* errnum) {
    auto failed = [&](const std::string& what, int err) {
        if (error) *error = what + ": " + std::strerror(err);
        if (errnum) *errnum = err;
        return false;
    };
    std::string tmp;
    const int fd = OpenTempFile(path, tmp);
    if (fd < 0) return failed(path, errno);
    bool ok = WriteAll(fd, content);
    int err = ok ? 0 : errno;
    if (ok) {
        int synced;
        while ((synced = ::fsync(fd)) != 0 && errno == EINTR) {
        }
        if (synced != 0) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        ::close(fd);
        // A write that stops short without a reason is a full disk.
        return failed(tmp, err ? err : ENOSPC);
    }
    // Renamed while still open and locked, so no clean-up can take it first.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        return failed(path, err);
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

namespace {
// $<variable>/hlidka/, or ~/<fallback>/hlidka/ when it is unset or relative:
// relative values are to be ignored, as every other desktop program does.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return WithSlash(xdg) + "hlidka/";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
        const passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir && pw->pw_dir[0]) h = pw->pw_dir;
    }
    if (h.empty()) return "";
    return WithSlash(h) + fallback + "/hlidka/";
}
}  // namespace

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

namespace {
std::string ownFilesFolder;
}

void SetOwnFilesFolder(const std::string& dir) { ownFilesFolder = dir.empty() ? "" : WithSlash(dir); }
const std::string& OwnFilesFolder() { return ownFilesFolder; }
std::string OwnFilePath(const std::string& name) { return ownFilesFolder + name; }

bool MakeOwnFilesFolder(std::string* error) {
    if (ownFilesFolder.empty()) return true;
    return MakeFolders(ownFilesFolder, error);
}

bool MakeFolders(const std::string& dirPath, std::string* error, int* errnum) {
    const std::string dir = WithSlash(dirPath);
    auto notAFolder = [&](const std::string& part) {
        if (error) *error = part + ": not a folder";
        if (errnum) *errnum = ENOTDIR;
        return false;
    };
    // One step at a time, each new folder private to the player as the
    // desktop's rules for these folders ask.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) == 0) continue;
        const int err = errno;
        struct stat st {};
        if (err == EEXIST) {
            if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return notAFolder(part);
        }
        if (err == ENOTDIR) {
            if (error) *error = PathProblem(part);
            if (errnum) *errnum = ENOTDIR;
            return false;
        }
        // Not allowed to make it, yet it may well be there already.
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (error) *error = part + ": " + std::strerror(err);
        if (errnum) *errnum = err;
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return notAFolder(dir);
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
    // Looked at before it is opened: opening a device or a pipe may already
    // do something, and none of them is ours to read.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        switch (errno) {
        case ENOENT: return tReadStatus::missing;
        case ENOTDIR: return tReadStatus::notAFolder;
        case ELOOP: return tReadStatus::linkLoop;
        default: return tReadStatus::failed;
        }
    }
    if (!S_ISREG(st.st_mode)) return tReadStatus::notAFile;
    if (uint64_t(st.st_size) > maxBytes) return tReadStatus::tooLarge;
    // Non-blocking, so a pipe put there meanwhile cannot hold the game up; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? tReadStatus::missing : tReadStatus::failed;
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
        case tReadStatus::notAFolder: return "a part of its path is not a folder";
        case tReadStatus::linkLoop: return "a loop of symbolic links";
        case tReadStatus::failed: break;
    }
    return "the file cannot be read";
}

std::string PathProblem(const std::string& path) {
    struct stat st {};
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::stat(part.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return part + ": not a folder";
    }
    return path + ": " + std::strerror(ENOTDIR);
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

tFileTrouble TroubleOfErrno(int err) {
    switch (err) {
    case 0: return tFileTrouble::none;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return tFileTrouble::diskFull;
    case EROFS: return tFileTrouble::readOnly;
    case EACCES:
    case EPERM: return tFileTrouble::noPermission;
    case ENOTDIR: return tFileTrouble::notAFolder;
    case EISDIR:
    case ENOTEMPTY: return tFileTrouble::notARegularFile;
    default: return tFileTrouble::other;
    }
}

bool MoveAside(const std::string& path, std::string& aside, std::string* error, int* errnum) {
    for (int n = 0; n < MaxKeptAside; ++n) {
        aside = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        // No-replace, so two copies of the game moving files aside at once
        // never put one over the other.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the no-replace rename: look, then rename.
            struct stat st {};
            if (::lstat(aside.c_str(), &st) == 0) continue;
            if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
            err = errno;
        }
        if (err == EEXIST) continue;
        if (error) *error = path + " -> " + aside + ": " + std::strerror(err);
        if (errnum) *errnum = err;
        return false;
    }
    if (error) *error = "every name up to " + path + ".damaged." + std::to_string(MaxKeptAside - 1) + " is taken";
    if (errnum) *errnum = EEXIST;
    return false;
}

namespace {
// Holds the folder locked for one save, so that reading, merging and
// replacing the file is one step to the other copies of the game. Locking
// is a courtesy between copies: a folder that cannot be locked, or a copy
// that holds the lock far longer than any save takes (stopped, hung), is
// saved into all the same, so the game's end never waits on another copy.
constexpr int LockPatienceMs = 5000;

struct tfolderlock {
    int fd = -1;
    explicit tfolderlock(const std::string& folder) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        for (int waited = 0; waited < LockPatienceMs; waited += 10) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(10 * 1000);
        }
        std::fprintf(stderr, "hlidka: %s stayed locked by another copy of the game; saving all the same\n",
                     folder.c_str());
    }
    ~tfolderlock() {
        if (fd >= 0) ::close(fd);
    }
    tfolderlock(const tfolderlock&) = delete;
    tfolderlock& operator=(const tfolderlock&) = delete;
};
}  // namespace

tsaveresult SaveOwnFile(const std::string& path, size_t maxBytes, const townfilecompose& compose) {
    tsaveresult res;
    auto fail = [&res](tFileTrouble trouble, const std::string& error) {
        res.trouble = trouble;
        res.error = error;
        return res;
    };
    tfolderlock lock(FolderAndName(path).first);
    std::string content;
    bool aside = false;
    tReadStatus found;
    {
        std::string old;
        found = ReadFileLimited(path, old, maxBytes);
        if (found == tReadStatus::notAFolder) return fail(tFileTrouble::notAFolder, PathProblem(path));
        aside = compose(found == tReadStatus::ok ? &old : nullptr, content);
    }
    if (found != tReadStatus::ok && found != tReadStatus::missing) aside = true;
    if (aside) {
        std::string where, why;
        int err = 0;
        if (MoveAside(path, where, &why, &err)) {
            res.keptAside = where;
        } else if (found == tReadStatus::ok || found == tReadStatus::tooLarge || found == tReadStatus::failed) {
            // Replacing it would be the end of what is in it.
            const tFileTrouble trouble = err == EEXIST ? tFileTrouble::notKeptAside : TroubleOfErrno(err);
            return fail(trouble, path + " was not replaced: it could not be kept aside (" + why + ")");
        }
        // A pipe, a device or a circle of links holds nothing to lose: the
        // new file simply takes its place.
    }
    std::string error;
    int err = 0;
    if (!WriteFileAtomically(path, content, &error, &err)) {
        const tFileTrouble trouble = TroubleOfErrno(err);
        if (trouble == tFileTrouble::notARegularFile)
            error = path + ": not a regular file, and it could not be moved aside";
        else if (trouble == tFileTrouble::notAFolder)
            error = PathProblem(path);
        return fail(trouble, error);
    }
    return res;
}
