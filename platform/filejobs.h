// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The own files are written by a thread of their own, so a slow or stuck
// disk never holds up a frame: the main thread hands over a job holding a
// copy of what to write and goes on at once.
#include <functional>
#include <string>

// Queues a job for the file at path. A job for the same file still waiting
// is replaced: the newest content is the one that counts. Jobs run one at a
// time, in the order queued.
void QueueFileJob(const std::string& path, std::function<void()> job);
// Waits until every queued job is done and stops the thread (the end of the
// game, and tests).
void FinishFileJobs();
// Jobs queued and not yet finished (tests).
int PendingFileJobs();
