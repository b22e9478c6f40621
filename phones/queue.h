#pragma once
// What the phones ask of the game, handed from the server's threads to the
// main loop. The server never waits for the main loop: it appends and goes
// on; the main loop takes everything waiting, in the order it arrived.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class PhoneAsk : uint8_t {
    Join,   // a phone took `slot`; switch it on, with `name` if it has one
    Leave,  // the phone of `slot` is gone for good
    Press,  // the slot's key
    Name,   // `name` for the slot
    Side,   // the other side for the slot
};

struct tphoneask {
    PhoneAsk what = PhoneAsk::Press;
    int32_t slot = 0;
    std::string name;       // Windows-1250, already checked as a roster name
    double touchMs = 0;     // the page's clock at the touch (ms since 1970), 0 when unknown
    uint32_t phone = 0;     // the connection's serial number, for answering it
};

class tphonequeue {
public:
    // Any thread. `wake`, when set, is called after the record is queued
    // (outside the lock), to rouse a main loop that sleeps until input.
    void Push(tphoneask ask);
    // The main loop: moves everything waiting into `out` (which is cleared
    // first), oldest first. False when nothing was waiting.
    bool TakeAll(std::vector<tphoneask>& out);
    void Clear();
    void SetWake(std::function<void()> wake);

private:
    std::mutex lock;
    std::deque<tphoneask> waiting;
    std::function<void()> wake;
};

// The one queue of the running game.
tphonequeue& PhoneQueue();
