// SPDX-License-Identifier: GPL-3.0-or-later
// How long a program takes from its start to its first picture on an X
// display, and what it holds once it is up: started COUNT times, one after
// another, on a display that is black until the program draws.
//
//   startup COUNT SETTLE_MS -- PROGRAM ARGS...
//
// The first picture is the first grab of the screen (shared memory, every
// half millisecond) with a pixel that is not black. SETTLE_MS after that the
// program's resident memory and threads are read from /proc (the names of
// the threads tell whose they are), then it is asked to end (SIGTERM) and
// waited for. One line of JSON: the median, least and largest times in ms,
// and the memory and threads of the last run. bench/startup.sh runs it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {
using tclock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "startup: %s\n", why.c_str());
    std::exit(2);
}

struct tscreen {
    Display* dpy = nullptr;
    XImage* img = nullptr;
    XShmSegmentInfo shm{};
    int w = 0, h = 0;
    tscreen() {
        dpy = XOpenDisplay(nullptr);
        if (!dpy || !XShmQueryExtension(dpy)) Fail("needs an X display with shared-memory images");
        const int scr = DefaultScreen(dpy);
        w = DisplayWidth(dpy, scr), h = DisplayHeight(dpy, scr);
        img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, nullptr, &shm,
                              unsigned(w), unsigned(h));
        if (!img || img->bits_per_pixel != 32) Fail("needs a 24-bit display");
        shm.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        XShmAttach(dpy, &shm);
        XSync(dpy, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);
    }
    ~tscreen() {
        XShmDetach(dpy, &shm);
        shmdt(shm.shmaddr);
        XCloseDisplay(dpy);
    }
    bool AnythingShown() {
        XShmGetImage(dpy, DefaultRootWindow(dpy), img, 0, 0, AllPlanes);
        for (int y = 0; y < h; y += 2) {
            const auto* row = reinterpret_cast<const uint32_t*>(img->data + size_t(y) * size_t(img->bytes_per_line));
            for (int x = 0; x < w; x += 2)
                if (row[x] & 0xFFFFFF) return true;
        }
        return false;
    }
};

std::string StatusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) {
            const size_t at = line.find_first_not_of(" \t", field.size() + 1);
            return at == std::string::npos ? "" : line.substr(at);
        }
    return "";
}

// Thread names with their counts, as {"name":n,...}.
std::string ThreadNames(pid_t pid) {
    std::map<std::string, int> names;
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "comm");
        std::string name;
        std::getline(in, name);
        ++names[name];
    }
    std::string out = "{";
    for (const auto& [name, n] : names) {
        if (out.size() > 1) out += ",";
        std::string quoted;
        for (char c : name) quoted += (c == '"' || c == '\\') ? ' ' : c;
        out += "\"" + quoted + "\":" + std::to_string(n);
    }
    return out + "}";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: startup COUNT SETTLE_MS -- PROGRAM ARGS...\n");
        return 2;
    }
    const int count = std::max(1, std::atoi(argv[1]));
    const int settleMs = std::max(0, std::atoi(argv[2]));
    tscreen screen;
    std::vector<double> times;
    std::string rss, threads, names;
    for (int run = 0; run < count; ++run) {
        while (screen.AnythingShown()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = tclock::now();
        const pid_t pid = fork();
        if (pid < 0) Fail("cannot start the program");
        if (pid == 0) {
            execvp(argv[4], argv + 4);
            std::_Exit(127);
        }
        double ms = -1;
        while (ms < 0) {
            if (screen.AnythingShown()) ms = std::chrono::duration<double, std::milli>(tclock::now() - start).count();
            else if (waitpid(pid, nullptr, WNOHANG) == pid) Fail(std::string(argv[4]) + " ended before it showed anything");
            else if (tclock::now() - start > std::chrono::seconds(20)) Fail("nothing shown within 20 s");
            else std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        times.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        rss = StatusField(pid, "VmRSS"), threads = StatusField(pid, "Threads"), names = ThreadNames(pid);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::printf("{\"runs\":%d,\"medianMs\":%.1f,\"minMs\":%.1f,\"maxMs\":%.1f,\"rssKb\":%ld,\"threads\":%s,"
                "\"threadNames\":%s}\n",
                count, Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), std::atol(rss.c_str()),
                threads.empty() ? "0" : threads.c_str(), names.c_str());
    return 0;
}
