// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes a player may see when the game cannot start or must end: Czech
// throughout, naming the file or folders concerned, and never the English
// reason meant for standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "gfx/room.h"
#include "app/boxtexts.h"
#include "app/cmdline.h"
#include "platform/cp1250.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
// English words that the terminal's lines use and a Czech box must not.
const char* const EnglishWords[] = {"file", "damaged", "missing", "cannot", "not found", "folder",
                                    "picture", "unexpected", "failure", "Looked", "screen", "the "};

TEST(BoxTexts, AreCzechAndNameWhatIsWrong) {
    tdatasearch nowhere;
    nowhere.looked = {"/opt/hra/bin/", "/opt/hra/share/games/hlidka/"};
    const std::string roomList = "/usr/share/games/hlidka/Graphics/tel.lst";
    // What a loader reports for it, and what must not reach the box.
    const std::string english =
        DataFileError(roomList, DamagedFileText(roomList, "picture 1 (tel2) does not fit the 800 x 600 screen"))
            .what();
    struct {
        const char* what;
        std::string text;
        std::vector<std::string> says;
    } cases[] = {
        {"damaged data file", DataFileBoxText(roomList, true),
         {"Hru nelze spustit.", "Soubor s daty hry je poškozený:\n" + roomList, "terminálu"}},
        {"missing data file", DataFileBoxText("/usr/share/games/hlidka/Menu/m10.bmp", false),
         {"Hru nelze spustit.", "Chybí soubor s daty hry:\n/usr/share/games/hlidka/Menu/m10.bmp", "terminálu"}},
        {"unnamed data file", DataFileBoxText("", false),
         {"Hru nelze spustit.", "chybí nebo je poškozený", "terminálu"}},
        {"no data folder", NoDataBoxText(nowhere),
         {"Hru nelze spustit.", "Gmx, Graphics, Menu a Sounds", "  /opt/hra/bin/\n",
          "  /opt/hra/share/games/hlidka/\n", "--data"}},
        {"unexpected failure", UnexpectedFailureBoxText(), {"Hra musela skončit.", "terminálu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& s : c.says) EXPECT_NE(c.text.find(s), std::string::npos) << s << "\nin:\n" << c.text;
        // The paths named are the only Latin words allowed: drop them, and
        // what is left must hold no English.
        std::string prose = c.text;
        for (const std::string& p : {roomList, std::string("/usr/share/games/hlidka/Menu/m10.bmp"),
                                     nowhere.looked[0], nowhere.looked[1]})
            for (size_t at; (at = prose.find(p)) != std::string::npos;) prose.erase(at, p.size());
        for (const char* w : EnglishWords) EXPECT_EQ(prose.find(w), std::string::npos) << w << "\nin:\n" << c.text;
        EXPECT_EQ(c.text.find("does not fit"), std::string::npos);
        // The game's own box draws Windows-1250: every letter must survive.
        EXPECT_EQ(ToUtf8(W(c.text)), c.text);
    }
    // The terminal keeps the precise English line.
    EXPECT_EQ(english, roomList + ": damaged file (picture 1 (tel2) does not fit the 800 x 600 screen)");
}

// The real loaders on a copy of the game's data, each with one file spoilt:
// the box names that very file and says whether it is missing or damaged.
TEST(BoxTexts, NameTheFileTheLoaderRefused) {
    const fs::path game = fs::temp_directory_path() / ("hlidka-boxtexts-" + std::to_string(::getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    for (const char* sub : {"Gmx", "Graphics", "Menu", "Sounds"})
        fs::copy(fs::path(GAME_DIR) / sub, game / sub, fs::copy_options::recursive);
    SetDataDir(game.string() + "/");
    auto rewrite = [](const fs::path& p, auto change) {
        std::ifstream in(p, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        in.close();
        change(s);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
    };
    struct {
        const char* file;
        std::function<void(const fs::path&)> spoil;
        const char* says;
    } cases[] = {
        {"Gmx/lump.gmx", [](const fs::path& p) { fs::remove(p); }, "Chybí soubor s daty hry:\n"},
        // A picture moved off the screen: the fault of the list, not the picture.
        {"Graphics/tel.dat",
         [&](const fs::path& p) { rewrite(p, [](std::string& s) { s.replace(s.find("590 259"), 7, "799 259"); }); },
         "Soubor s daty hry je poškozený:\n"},
        {"Graphics/b-1.bmp", [&](const fs::path& p) { rewrite(p, [](std::string& s) { s.resize(20); }); },
         "Soubor s daty hry je poškozený:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path spoilt = game / c.file;
        const fs::path kept = game / "kept";
        fs::copy_file(spoilt, kept, fs::copy_options::overwrite_existing);
        c.spoil(spoilt);
        ForgetRoomGraphics();
        try {
            LoadSprites();
            ADD_FAILURE() << "the game started with a spoilt " << c.file;
        } catch (const DataFileError& e) {
            const std::string box = DataFileBoxText(e);
            EXPECT_NE(box.find(std::string(c.says) + spoilt.lexically_normal().string()), std::string::npos) << box;
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            EXPECT_EQ(box.find(e.what()), std::string::npos) << "the English line is for the terminal";
        }
        fs::rename(kept, spoilt);
    }
    fs::remove_all(game);
}

TEST(BoxTexts, TheTerminalKeepsTheEnglishLineForNoData) {
    tdatasearch nowhere;
    nowhere.looked = {"/opt/hra/bin/"};
    EXPECT_NE(NoDataMessage(nowhere).find("were not found"), std::string::npos);
    EXPECT_EQ(NoDataBoxText(nowhere).find("were not found"), std::string::npos);
}
}  // namespace
