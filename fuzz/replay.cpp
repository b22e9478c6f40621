// SPDX-License-Identifier: GPL-3.0-or-later
// Replay files: read the bytes as a file sent by another player. The first
// byte steers: bit 0 set, the rest has its checksum made right, so the
// fields behind the checksum are reached (else it is taken as it is); bit 1
// set, a replay that reads is also played for its first few steps, where
// hostile commands must neither hang nor break the world. Every replay that
// reads is written and read again to the same bytes.

#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/replay.h"
#include "world/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFakeClock(1000);
    SetPlaySoundHook([](const std::string&, int) {});
    FuzzDir();  // error boxes recorded, never shown
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) && bytes.size() >= 4) SetLE32(bytes, bytes.size() - 4, ReplayChecksum(bytes, bytes.size() - 4));
    treplay r;
    std::string why;
    const treplayread result = ParseReplay(bytes, r, why);
    FUZZ_CHECK((result == treplayread::ok) == why.empty());
    if (result != treplayread::ok) {
        FUZZ_CHECK(r.commands.empty() && r.presses.empty());
        return 0;
    }
    const std::string written = ReplayBytes(r);
    treplay again;
    FUZZ_CHECK(ParseReplay(written, again, why) == treplayread::ok);
    FUZZ_CHECK(ReplayBytes(again) == written);

    if (!(data[0] & 2)) return 0;
    // A few steps' worth: the commands up to the first that would pass them.
    constexpr uint32_t PlayedSteps = 20;
    uint32_t steps = 0;
    InitRoster();
    BeginReplayedMatch(r);
    for (size_t k = 0; k < r.commands.size() && !Match.ended; ++k) {
        steps += r.commands[k].steps;
        if (steps > PlayedSteps) break;
        RunTic(ReplayCommand(r, k));
        DropEvents();
    }
    return 0;
}
