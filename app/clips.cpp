// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/clips.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/paths.h"

namespace {
struct tjob {
    std::string replay;
    tclipkind kind;
    tclipstatus status;
};

std::mutex lock;
std::condition_variable woken;
std::deque<tjob> jobs;  // every clip asked for this run, in the order asked
bool stopping = false;
pid_t running = 0;  // the process making a clip, while one does
// When the game is ended from outside its loop (Xlib ends the process when
// the X server goes away) the clip being made is stopped all the same: a
// thread left joinable at exit would abort the whole process.
struct tworker {
    std::thread thread;
    ~tworker();
} worker;

// The next clip to make: the last moments of any match before a whole one.
tjob* NextJob() {
    for (tclipkind kind : {tclipkind::last, tclipkind::whole})
        for (tjob& j : jobs)
            if (j.kind == kind && j.status.state == tclipstatus::waiting) return &j;
    return nullptr;
}

// Runs the export for `args`, its progress lines read into `percent`; true
// when it made the clip.
bool RunClipProcess(const std::vector<std::string>& args, int32_t& percent, std::unique_lock<std::mutex>& held) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string program = ClipProgram;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        // A group of its own, so that stopping it reaches whatever it started.
        ::setpgid(0, 0);
        sched_param none{};
        ::sched_setscheduler(0, SCHED_IDLE, &none);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(out[1], 2);
        // None of the game's own files, sockets or devices go along.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return false;
    }
    // Set here too: the group exists before anyone may signal it.
    ::setpgid(pid, pid);
    running = pid;
    held.unlock();
    std::string line;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n' && buf[i] != '\r') {
                if (line.size() < 512) line += buf[i];
                continue;
            }
            int p = 0;
            if (std::sscanf(line.c_str(), "hlidka: exporting %d %%", &p) == 1) {
                std::lock_guard<std::mutex> g(lock);
                percent = std::clamp(p, 0, 100);
            } else if (!line.empty()) {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
            line.clear();
        }
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    held.lock();
    running = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        woken.wait(held, [] { return stopping || NextJob(); });
        if (stopping) return;
        tjob* j = NextJob();
        j->status.state = tclipstatus::making;
        const std::string replay = j->replay;
        const tclipkind kind = j->kind;
        // The job stays where it is in the deque (only appended to) while
        // the lock is let go.
        const bool made = RunClipProcess(ClipArguments(replay, kind), j->status.percent, held);
        j->status.state = made ? tclipstatus::ready : tclipstatus::failed;
        if (made) j->status.percent = 100;
    }
}
}  // namespace

std::string ClipFileOf(const std::string& replayPath, tclipkind kind) {
    std::string stem = replayPath;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".vhr") == 0) stem.resize(stem.size() - 4);
    return stem + (kind == tclipkind::last ? ".last.mp4" : ".mp4");
}

std::vector<std::string> ClipArguments(const std::string& replayPath, tclipkind kind) {
    // The game leaves one core to itself.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> a = {"hlidka", "--export", replayPath, ClipFileOf(replayPath, kind),
                                  "--threads", std::to_string(std::clamp(cores - 1, 1u, 64u))};
    if (!DataDir().empty()) a.insert(a.begin() + 1, {"--data", DataDir()});
    if (kind == tclipkind::last) a.insert(a.end(), {"--last", std::to_string(int(LastMomentsMs / 1000))});
    return a;
}

void MakeClipsInBackground(const std::string& replayPath) {
    std::lock_guard<std::mutex> g(lock);
    if (stopping) return;
    for (tclipkind kind : {tclipkind::last, tclipkind::whole})
        jobs.push_back({replayPath, kind, {tclipstatus::waiting, 0, ClipFileOf(replayPath, kind)}});
    if (!worker.thread.joinable()) worker.thread = std::thread(Work);
    woken.notify_all();
}

std::vector<std::string> ClipMatches() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::string> out;
    for (const tjob& j : jobs)
        if (j.kind == tclipkind::last) out.push_back(j.replay);
    return out;
}

bool ClipStatus(const std::string& replayPath, tclipkind kind, tclipstatus& out) {
    std::lock_guard<std::mutex> g(lock);
    for (const tjob& j : jobs)
        if (j.replay == replayPath && j.kind == kind) {
            out = j.status;
            return true;
        }
    return false;
}

static_assert(int(tclipoffer::failed) == int(tclipstatus::failed) && int(tclipoffer::ready) == int(tclipstatus::ready) &&
              int(tclipoffer::making) == int(tclipstatus::making));

tcliplist ClipOffers() {
    std::lock_guard<std::mutex> g(lock);
    tcliplist l;
    auto offer = [](const tjob& j) {
        tclipoffer o;
        o.state = tclipoffer::tstate(j.status.state);
        o.percent = j.status.percent;
        struct stat st {};
        if (o.state == tclipoffer::ready) {
            // Whatever became of the file since, a phone gets what is there now.
            if (::lstat(j.status.file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                o.file = j.status.file;
                o.size = uint64_t(st.st_size);
            } else {
                o.state = tclipoffer::failed;
            }
        }
        return o;
    };
    for (size_t i = 0; i + 1 < jobs.size(); i += 2) l.matches.push_back({offer(jobs[i]), offer(jobs[i + 1])});
    return l;
}

void StopClipJobs() {
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
        // The export takes the signal the orderly way: its unfinished file goes.
        if (running > 0) ::kill(-running, SIGTERM);
        woken.notify_all();
    }
    if (worker.thread.joinable()) worker.thread.join();
    std::lock_guard<std::mutex> g(lock);
    jobs.clear();
    stopping = false;
}

namespace {
tworker::~tworker() {
    if (thread.joinable()) StopClipJobs();
}
}  // namespace
