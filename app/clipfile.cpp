// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/clipfile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Gives a clip a hidden file of its own in the target's folder and later renames it over the
// target, so the target's name leads either to the old file or to the finished one. OpenClipFile
// checks the name and fills the tclipfile, the caller writes through its fd, and then KeepClipFile
// or DropClipFile ends the matter, both leaving fd at -1. The target is checked at the start and
// again just before the rename, because it may change while the clip is being written.
std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// "a/b.mp4" gives "a", "/b.mp4" gives "/", and a bare "b.mp4" gives ".", so the result can always
// be opened as a folder name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "tcp://host", "pipe:1", "file:x": names a video library would take for
// something else than a file here.
bool LooksLikeAddress(const std::string& name) {
    // Only the part before the first colon counts, and it must begin with a letter. "pipe:1" is
    // caught; "./a:b" passes because of its leading dot, "dir/a:b" because of the slash.
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '_')))
            return false;
    }
    return true;
}

// Why an existing `target` may not be replaced; empty when it may.
std::string Refusal(const std::string& target, const std::string& source) {
    struct stat st{};
    // lstat looks at a link itself, so even one that leads nowhere is found and refused below.
    // Only ENOENT means the name is free; any other error is a refusal.
    if (lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return Quoted(target) + ": " + std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return Quoted(target) + " is a folder; give the name of the clip's file";
    if (S_ISLNK(st.st_mode)) return Quoted(target) + " is a symbolic link; give the file itself or a new name";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return Quoted(target) + " is a device, not a file";
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return Quoted(target) + " is a pipe or socket, not a file";
    if (!S_ISREG(st.st_mode)) return Quoted(target) + " is not a regular file";
    struct stat in{};
    // The same device and inode mean the same file, however the two paths are spelt, hard links
    // included. An empty source skips this test.
    if (!source.empty() && stat(source.c_str(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino)
        return Quoted(target) + " is the replay being exported; give the clip another name";
    // The mode bits are tested besides access(), which lets root write whatever the bits say. The
    // rename would not respect them either: it needs leave to write in the folder, not in the
    // file.
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
        return Quoted(target) + " is read-only; it is left as it is";
    return {};
}

// Whether `name` is still the file open on `fd`: nobody put another in its place.
bool StillOurs(const std::string& name, int fd) {
    struct stat a{}, b{};
    return fd >= 0 && fstat(fd, &a) == 0 && lstat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
}  // namespace

bool OpenClipFile(const std::string& target, const std::string& source, tclipfile& out, std::string& error) {
    out = tclipfile{};
    if (target.empty() || target.back() == '/') {
        error = Quoted(target) + " names no file";
        return false;
    }
    if (LooksLikeAddress(target)) {
        error = Quoted(target) +
                " looks like a network address; a clip is written only to a file (put ./ before the name of a file"
                " with a colon in it)";
        return false;
    }
    error = Refusal(target, source);
    if (!error.empty()) return false;
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t r = 0;
        // Without random bytes the tag comes from the process number and the attempt, so each try
        // still gets another name.
        if (getrandom(&r, sizeof r, 0) != sizeof r) r = uint32_t(getpid()) * 2654435761u + uint32_t(attempt);
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", r);
        // The file lies in the target's own folder because rename() cannot cross file systems. For
        // "/" the folder part is left empty, which avoids a double slash.
        const std::string temp = (folder == "/" ? "" : folder) + "/." + base + "." + tag + ".part";
        // A new file only: never one somebody else made, never through a link.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out = tclipfile{target, temp, fd};
            return true;
        }
        // Only a name already taken is worth another try; a full disk or a forbidden folder would
        // fail the same way a hundred times.
        if (errno != EEXIST) {
            error = "cannot write into the folder " + Quoted(folder) + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "cannot make a new file in the folder " + Quoted(folder);
    return false;
}

bool KeepClipFile(tclipfile& clip, std::string& error) {
    if (clip.fd < 0) {
        error = "the clip's file is not open";
        return false;
    }
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on an incomplete file. Write errors the system put off can also come up here.
    if (fsync(clip.fd) != 0) {
        error = Quoted(clip.target) + ": " + std::strerror(errno);
        DropClipFile(clip);
        return false;
    }
    // What stands at the target now, not what stood there at the start.
    error = Refusal(clip.target, {});
    if (error.empty() && !StillOurs(clip.temp, clip.fd)) error = "the clip's file " + Quoted(clip.temp) + " was replaced";
    if (error.empty() && rename(clip.temp.c_str(), clip.target.c_str()) != 0)
        error = "cannot put the clip in place of " + Quoted(clip.target) + ": " + std::strerror(errno);
    if (!error.empty()) {
        DropClipFile(clip);
        return false;
    }
    close(clip.fd);
    clip.fd = -1;
    // The new name on the disk too, so a power cut keeps the clip.
    const int dir = open(FolderOf(clip.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is ignored: the clip already stands under its name, so the answer stays true.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void DropClipFile(tclipfile& clip) {
    // An fd of -1 means kept or dropped already, which makes a second call harmless.
    if (clip.fd < 0) return;
    // Compared while fd is still open, since the comparison needs it. If another file has taken
    // the name, that file stays.
    if (StillOurs(clip.temp, clip.fd)) unlink(clip.temp.c_str());
    close(clip.fd);
    clip.fd = -1;
}
