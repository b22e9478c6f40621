// SPDX-License-Identifier: GPL-3.0-or-later
// What phones send: a run of frames (each a length byte and that many bytes)
// read as the server reads them, and the slot rules driven by them. What the
// game then relies on: a name is one players.cfg would take and reads the
// same when sent again, a slot is a slot, a touch time is a time, and no two
// phones ever hold one slot.
#include <cmath>
#include <cstring>
#include <string>

#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "phones/messages.h"
#include "phones/seats.h"
#include "phones/token.h"
#include "platform/cp1250.h"

namespace {
void CheckName(const std::string& name) {
    if (name.empty()) return;
    FUZZ_CHECK(name.size() <= size_t(MaxNameLength));
    FUZZ_CHECK(PlainName(name));
    FUZZ_CHECK(name.front() != ' ' && name.back() != ' ');
    FUZZ_CHECK(PhoneName(ToUtf8(name)) == name);
}

void CheckSeats(const tseats& seats) {
    for (int a = 1; a <= SlotCount; ++a) {
        if (!seats[a].held) continue;
        FUZZ_CHECK(!seats[a].key.empty());
        for (int b = a + 1; b <= SlotCount; ++b) FUZZ_CHECK(!seats[b].held || seats[b].key != seats[a].key);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tseats seats;
    tslotuse use;
    // Three phones with fixed keys, so a run can come back with one.
    const std::string keys[3] = {"AAAAAAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBBBBBB", "CCCCCCCCCCCCCCCCCCCCCCCC"};
    int slotOf[3] = {0, 0, 0};
    uint32_t now = 0;
    size_t at = 0;
    int frame = 0;
    while (at < size) {
        const size_t len = std::min<size_t>(data[at], size - at - 1);
        const char* bytes = reinterpret_cast<const char*>(data + at + 1);
        at += 1 + len;
        const int phone = frame % 3;
        ++frame;
        now += 997 * uint32_t(len + 1);

        tphonemsg msg;
        if (ReadPhoneMessage(bytes, len, msg)) {
            FUZZ_CHECK(len <= MaxPhoneMessage);
            switch (msg.what) {
            case PhoneSays::Name: CheckName(msg.name); break;
            case PhoneSays::Pick:
                FUZZ_CHECK(msg.slot >= 1 && msg.slot <= SlotCount);
                if (slotOf[phone] != 0 && MoveSeat(seats, use, slotOf[phone], msg.slot)) slotOf[phone] = msg.slot;
                break;
            case PhoneSays::Press:
                FUZZ_CHECK(std::isfinite(msg.touchMs) && msg.touchMs >= 0 && msg.touchMs <= 1e13);
                break;
            default: break;
            }
        }
        CheckName(PhoneName(std::string(bytes, len)));

        // The same bytes as the query of a connection.
        const std::string query(bytes, strnlen(bytes, len));
        std::string value;
        if (QueryValue(query.c_str(), "t", TokenChars, value)) FUZZ_CHECK(!value.empty() && value.size() <= TokenChars);

        // And as the phone's comings and goings.
        const uint8_t b = len ? uint8_t(bytes[0]) : 0;
        switch (b % 6) {
        case 0:
            if (slotOf[phone] == 0) slotOf[phone] = TakeSeat(seats, use, keys[phone], b / 6 % 12);
            break;
        case 1:
            DropSeat(seats, slotOf[phone], now);
            break;
        case 2: {
            const int back = ReturnToSeat(seats, keys[phone]);
            FUZZ_CHECK(back == 0 || back == slotOf[phone]);
            break;
        }
        case 3: {
            const tslotflags freed = ExpireSeats(seats, now);
            for (int p = 0; p < 3; ++p)
                if (slotOf[p] != 0 && freed[slotOf[p]]) slotOf[p] = 0;
            break;
        }
        case 4: use.padHeld[1 + b / 6 % SlotCount] = !use.padHeld[1 + b / 6 % SlotCount]; break;
        default: use.switchedOn[1 + b / 6 % SlotCount] = !use.switchedOn[1 + b / 6 % SlotCount]; break;
        }
        CheckSeats(seats);
        for (int p = 0; p < 3; ++p)
            if (slotOf[p] != 0) FUZZ_CHECK(seats[slotOf[p]].held && seats[slotOf[p]].key == keys[p]);
    }
    return 0;
}
