// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filejobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {
struct tfilejob {
    std::string path;
    std::function<void()> run;
};

struct tfilejobs {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<tfilejob> waiting;
    bool running = false;  // a job is being done right now
    bool stop = false;
    std::thread worker;

    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    ~tfilejobs() { Finish(); }

    void Work() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [this] { return stop || !waiting.empty(); });
            // A stop request alone does not end the thread: jobs still waiting are run first.
            if (waiting.empty()) return;
            tfilejob job = std::move(waiting.front());
            waiting.pop_front();
            running = true;
            // Jobs run without the lock, so queueing never waits for the disk; `running` keeps
            // this one counted after it has left `waiting`.
            held.unlock();
            job.run();
            held.lock();
            running = false;
            changed.notify_all();
        }
    }

    void Finish() {
        {
            std::lock_guard<std::mutex> held(lock);
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
        std::lock_guard<std::mutex> held(lock);
        // Cleared after the join, so a job queued later can start a fresh worker that stays.
        stop = false;
    }
};

tfilejobs& Jobs() {
    static tfilejobs jobs;
    return jobs;
}
}  // namespace

void QueueFileJob(const std::string& path, std::function<void()> job) {
    tfilejobs& j = Jobs();
    {
        std::lock_guard<std::mutex> held(j.lock);
        bool replaced = false;
        for (tfilejob& w : j.waiting)
            if (w.path == path) {
                // The new job takes the old one's place in the queue. A job already running is no
                // longer in `waiting`, so a newer one for its path runs after it.
                w.run = std::move(job);
                replaced = true;
                break;
            }
        if (!replaced) j.waiting.push_back({path, std::move(job)});
        if (!j.worker.joinable()) j.worker = std::thread([&j] { j.Work(); });
    }
    j.changed.notify_all();
}

void FinishFileJobs() { Jobs().Finish(); }

int PendingFileJobs() {
    tfilejobs& j = Jobs();
    std::lock_guard<std::mutex> held(j.lock);
    return int(j.waiting.size()) + (j.running ? 1 : 0);
}
