// SPDX-License-Identifier: GPL-3.0-or-later
// settings.ini: read it, check every value stands in its range and no two
// slots share a key, write it back and read the written text: the second
// reading must be sound, give the same settings and write the same text.
#include "content/controls.h"
#include "content/roster.h"
#include "content/settings.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxSettingsBytes) return 0;  // the game refuses such a file unread
    tsettings s;
    tsettingsfile file;
    ParseSettings(FuzzBytes(data, size), s, file);
    FUZZ_CHECK(s.volume >= 0 && s.volume <= VolumeSteps);
    FUZZ_CHECK(s.frameRate >= 0 && s.frameRate <= MaxFrameRate);
    FUZZ_CHECK(s.phonesPort == 0 || (s.phonesPort >= 1024 && s.phonesPort <= 65535));
    FUZZ_CHECK(s.phonesHost.size() <= 15);
    for (int a = 1; a <= SlotCount; ++a) {
        const uint32_t ka = s.keys[a] ? s.keys[a] : PlayerKeys[a];
        FUZZ_CHECK(!ReservedKey(ka));
        for (int b = a + 1; b <= SlotCount; ++b) FUZZ_CHECK(ka != (s.keys[b] ? s.keys[b] : PlayerKeys[b]));
    }

    const std::string first = SettingsText(s, file);
    tsettings again;
    tsettingsfile againFile;
    FUZZ_CHECK(ParseSettings(first, again, againFile).empty());
    FUZZ_CHECK(again == s);
    FUZZ_CHECK(SettingsText(again, againFile) == first);
    return 0;
}
