// players.cfg: read it over the defaults, show the set-up screen, build a
// team key, then save and read it back: the second reading must be sound and
// give the same roster.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "Draw/UPic.h"
#include "content/roster.h"
#include "fuzz/fuzz_files.h"
#include "platform/paths.h"
#include "ui/setup.h"
#include "ui/UHiScore.h"
#include "world/match.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDataDir(FuzzGameDir);
    LoadFigureSets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBitmap picture(800, 600, pf16bit);
    const std::string path = FuzzDir() + "players.cfg";
    // A damaged file is kept aside at every save; start each input clean.
    for (const auto& e : std::filesystem::directory_iterator(FuzzDir())) std::filesystem::remove_all(e.path());
    FuzzWrite(path, data, size);
    InitRoster();
    LoadRoster(path);
    for (int i = 1; i <= SlotCount; ++i) {
        const std::string& name = PlayerDefs[i].name;
        FUZZ_CHECK(!name.empty() && name.size() <= size_t(MaxNameLength));
        FUZZ_CHECK(std::none_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 32 || c == '+'; }));
    }
    FUZZ_CHECK(!SoloName.empty() && SoloName.size() <= size_t(MaxNameLength));

    GameMode = 7;
    SetupSlot = 0;
    DrawPlayerSetup(picture.Canvas(), picture);
    int32_t players = 0;
    std::string key;
    BuildPlayersKey(players, key);

    const std::string first = RosterText();
    FUZZ_CHECK(SaveRoster(path));
    InitRoster();
    FUZZ_CHECK(LoadRoster(path));
    FUZZ_CHECK(RosterText() == first);
    return 0;
}
