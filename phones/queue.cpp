// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/queue.h"

// Hands records between threads through a deque, with one mutex guarding both the deque and the
// wake callback. Push copies the callback under the lock but calls it after release, so a callback
// that uses the queue itself does not deadlock. TakeAll empties the deque in one locked step, so a
// record pushed meanwhile waits for the next call.
void tphonequeue::Push(tphoneask ask) {
    std::function<void()> w;
    {
        std::lock_guard<std::mutex> g(lock);
        waiting.push_back(std::move(ask));
        w = wake;
    }
    if (w) w();
}

bool tphonequeue::TakeAll(std::vector<tphoneask>& out) {
    out.clear();
    std::lock_guard<std::mutex> g(lock);
    if (waiting.empty()) return false;
    out.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
    // The records were moved from but still sit in the deque, so they must be removed or they
    // would be handed out again, hollow.
    waiting.clear();
    return true;
}

void tphonequeue::Clear() {
    std::lock_guard<std::mutex> g(lock);
    waiting.clear();
}

void tphonequeue::SetWake(std::function<void()> w) {
    std::lock_guard<std::mutex> g(lock);
    wake = std::move(w);
}

tphonequeue& PhoneQueue() {
    // Built on the first call; C++ makes that safe even when two threads arrive together.
    static tphonequeue queue;
    return queue;
}
