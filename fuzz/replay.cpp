// Replay files: read the bytes as a file sent by another player. An input
// with an odd first byte is the rest with its checksum made right, so the
// fields behind the checksum are reached; an even one is taken as it is. A
// replay that reads is written and read again to the same bytes, and its
// first minute is played, where a hostile clock must neither hang nor break
// the world.
#include "content/roster.h"
#include "content/screens.h"
#include "fuzz/fuzz_files.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "world/match.h"
#include "world/replay.h"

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
        FUZZ_CHECK(r.events.empty() && r.readings.empty());
        return 0;
    }
    const std::string written = ReplayBytes(r);
    treplay again;
    FUZZ_CHECK(ParseReplay(written, again, why) == treplayread::ok);
    FUZZ_CHECK(ReplayBytes(again) == written);

    InitRoster();
    ScrMatch = true;
    ScrResults = false;
    StartReplay(r);
    int32_t gap = 0;
    uint32_t played = 0;
    while (ScrMatch) {
        const treplaystep step = ReplayNext(&gap);
        if (step == treplaystep::end) break;
        if (step != treplaystep::timer) continue;
        played += uint32_t(gap);
        if (played > 60000) break;
        AdvanceMatch();
    }
    StopReplay();
    return 0;
}
