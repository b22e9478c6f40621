// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cmdline.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/boxtexts.h"
#include "app/export.h"
#include "app/netgame.h"
#include "app/phones.h"
#include "app/startup.h"
#include "content/settings.h"
#include "content/lang.h"
#include "platform/cp1250.h"
#include "platform/window.h"

// Turns the program's arguments into one run: a version line, the help, an export or the game.
// RunFromCommandLine leads the way: it parses, finds the data, picks the folder for the player's
// files, then the language and the settings, each step using what the ones before it found.
// ParseCommandLine only fills a tcommandline and touches nothing else, while the later steps pass
// their choices on through shared state such as SettingOverrides and the AtStart variables. Bad
// arguments end with status 2, missing data with 1.
bool ParseCommandLine(int argc, const char* const* argv, tcommandline& out, std::string* error) {
    // Starts from the defaults, so nothing of an earlier parse remains. After a failure `out` may
    // be partly filled and is not meant to be used.
    out = tcommandline{};
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    // Starts after the program's name. A branch that takes a value from the next argument moves i
    // past it, so the value is not read as an option.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--window") {
            out.window = true;
        } else if (arg == "--phones") {
            out.phones = true;
        } else if (arg == "--host") {
            out.host = true;
        } else if (arg == "--join") {
            // Missing arguments become empty strings and fall under the same refusal as empty
            // ones. An address beginning with a dash is taken for the next option, as in "--join
            // --window x".
            const std::string at = i + 1 < argc && argv[i + 1] ? argv[i + 1] : "";
            const std::string code = i + 2 < argc && argv[i + 2] ? argv[i + 2] : "";
            if (at.empty() || code.empty() || at[0] == '-')
                return fail("option '--join' needs the host's address (with :PORT when it is not 27960) and the join code");
            i += 2;
            const size_t colon = at.rfind(':');
            out.joinAddress = at.substr(0, colon);
            if (colon != std::string::npos) {
                const std::string port = at.substr(colon + 1);
                char* end = nullptr;
                // An empty port, as in "host:", skips strtol and leaves `end` null, so
                // port.empty() has to be tested before *end. A number too big for a long comes
                // back as the largest long and fails the range.
                const long n = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
                if (port.empty() || *end || n < 1 || n > 65535)
                    return fail("option '--join' needs a port from 1 to 65535 after the colon");
                out.joinPort = uint16_t(n);
            }
            // Letters, digits, dots and dashes: a name or an IPv4 address, nothing a resolver would take otherwise.
            if (out.joinAddress.empty() || out.joinAddress.size() > 253 ||
                !std::all_of(out.joinAddress.begin(), out.joinAddress.end(),
                             [](char c) { return std::isalnum(uint8_t(c)) || c == '.' || c == '-'; }))
                return fail("option '--join' needs the host's address, such as 192.168.1.20 or 192.168.1.20:27960");
            out.joinCode = code;
        } else if (arg == "--frame-rate" || arg.rfind("--frame-rate=", 0) == 0) {
            std::string v;
            // "--frame-rate" alone is 12 characters, so anything longer has the "=" at index 12
            // and its value from 13: "--frame-rate=60" gives "60". With nothing after the "=" the
            // value is empty and is refused, not taken from the next argument.
            if (arg.size() > 12) v = arg.substr(13);
            else if (i + 1 < argc && argv[i + 1]) v = argv[++i];
            char* end = nullptr;
            const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1 || n > 1000)
                return fail("option '--frame-rate' needs a number of pictures a second from 1 to 1000");
            out.frameRate = int(n);
        } else if (arg == "--data") {
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0])
                return fail("option '--data' needs the folder that holds the game's data");
            out.dataDir = argv[++i];
        } else if (arg.rfind("--data=", 0) == 0) {
            // "--data=" is 7 characters, so this size means that no folder follows.
            if (arg.size() == 7) return fail("option '--data' needs the folder that holds the game's data");
            out.dataDir = arg.substr(7);
        } else if (arg == "--language" || arg.rfind("--language=", 0) == 0) {
            std::string v;
            // The same split as for the frame rate, with a name of 10 characters. Whether there
            // are texts in the language is settled later by ChooseLanguage, once the catalogues
            // are loaded.
            if (arg.size() > 10) v = arg.substr(11);
            else if (i + 1 < argc && argv[i + 1]) v = argv[++i];
            if (v.empty()) return fail("option '--language' needs a language code, such as en or de");
            out.language = v;
        } else if (arg == "--replay") {
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) return fail("option '--replay' needs a replay file");
            out.replay = argv[++i];
        } else if (arg == "--export") {
            if (i + 2 >= argc || !argv[i + 1] || !argv[i + 1][0] || !argv[i + 2] || !argv[i + 2][0])
                return fail("option '--export' needs a replay file and the video file to write");
            out.exportReplay = argv[++i];
            out.exportClip = argv[++i];
        } else if (arg == "--scale" || arg == "--threads") {
            const bool scale = arg == "--scale";
            const int lo = 1, hi = scale ? 4 : 64;
            char* end = nullptr;
            const char* v = i + 1 < argc && argv[i + 1] ? argv[i + 1] : "";
            // The whole value must be a number: "2x" stops at the x, leaving *end set, and an
            // empty value is caught by !*v.
            const long n = std::strtol(v, &end, 10);
            if (!*v || *end || n < lo || n > hi)
                return fail("option '" + arg + "' needs a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi));
            (scale ? out.scale : out.threads) = int32_t(n);
            ++i;
        } else if (arg == "--quality") {
            const std::string v = i + 1 < argc && argv[i + 1] ? argv[i + 1] : "";
            if (v != "share" && v != "high") return fail("option '--quality' needs 'share' or 'high'");
            out.highQuality = v == "high";
            ++i;
        } else if (arg == "--size" || arg == "--from" || arg == "--to" || arg == "--last") {
            const char* v = i + 1 < argc && argv[i + 1] ? argv[i + 1] : "";
            char* end = nullptr;
            // strtod also reads "nan" and "inf". The test !(n >= 0) catches the first, which n < 0
            // would let through, and the upper limit the second. Zero makes sense only for
            // '--from', the start of the match.
            const double n = std::strtod(v, &end);
            const bool size = arg == "--size";
            // Up to a day of match, or a film's worth of megabytes.
            if (!*v || *end || !(n >= 0) || n > (size ? 100000 : 86400) || (n == 0 && arg != "--from"))
                return fail("option '" + arg + "' needs " +
                            (size ? "a number of megabytes" : std::string("a number of seconds")));
            // A megabyte is a million bytes here, so '--size 5' gives 5000000; '--last 15' becomes
            // 15000 ms.
            if (size) out.sizeLimit = int64_t(n * 1e6);
            else (arg == "--from" ? out.fromMs : arg == "--to" ? out.toMs : out.lastMs) = n * 1000;
            ++i;
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            // A lone "-" is not an option and ends up as an unexpected argument.
            return fail("unknown option '" + arg + "'");
        } else {
            return fail("unexpected argument '" + arg + "'");
        }
    }
    // Options that exclude or limit each other are compared only after the loop, so their order on
    // the command line makes no difference.
    if (!out.replay.empty() && !out.exportReplay.empty())
        return fail("give either '--replay' or '--export'");
    if (out.host && !out.joinAddress.empty()) return fail("give either '--host' or '--join'");
    // A negative toMs sets no end and skips the test. '--from 20 --to 10' compares 10000 with
    // 20000 and is refused, as are equal times.
    if (out.toMs >= 0 && out.toMs <= out.fromMs) return fail("option '--to' needs a time after '--from'");
    return true;
}

void OverrideSettings(const tcommandline& options) {
    // Cleared first, so that only options given for this run override a setting.
    SettingOverrides = tsettingoverrides{};
    if (options.window) SettingOverrides.fullScreen = false;
    if (options.frameRate > 0) SettingOverrides.frameRate = options.frameRate;
    if (!options.language.empty()) SettingOverrides.language = options.language;
}

// An empty result stands for the folder the game is started from, as HelpText tells the player.
std::string ChooseOwnFilesFolder(const tdatasearch& data, const std::string& userDataFolder) {
    // From its own folder the game may well be a copy on a stick, carried
    // with its players and scores; an installed one cannot write beside itself.
    return data.besideProgram ? std::string() : userDataFolder;
}

// Loads the catalogues and sets the language: the given one, else the one from the environment.
// False comes only for a given language without texts whose catalogue was not reported as damaged;
// an unknown language in the environment does not stop the game. With `refused` null, damage is
// not told apart and a given language that cannot be set is an error.
bool ChooseLanguage(const tdatasearch& data, const std::string& given, std::string* error, std::string* refused) {
    std::vector<std::string> problems;
    LoadCatalogues(data.dir.empty() ? std::string() : (std::filesystem::path(data.dir) / "po").string(), &problems);
    for (const std::string& p : problems) std::fprintf(stderr, "hlidka: %s; that language is shown in Czech\n", p.c_str());
    const std::string wanted = given.empty() ? LanguageFromEnvironment([](const char* n) -> const char* { return std::getenv(n); }) : given;
    if (refused) {
        // The box is for a language the player asked for, not for every
        // damaged file: the one given, else the first the environment names.
        refused->clear();
        // Once filled, `asked` stays as it is, so the given language wins and after it the first
        // variable that is not empty.
        std::string asked = given;
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            if (asked.empty() && v && *v) asked = v;
        }
        // Cuts off country, encoding and further choices: "de_DE.UTF-8" and "de:en" both become
        // "de".
        const std::string code = asked.substr(0, asked.find_first_of("_.@-:"));
        // A problem's text is read as the catalogue's path up to the first ": ", and the file's
        // stem is its language: "/x/po/de.po: bad line" gives "de".
        for (const std::string& p : problems)
            if (!code.empty() && std::filesystem::path(p.substr(0, p.find(": "))).stem().string() == code) *refused = code;
    }
    if (!SetLanguage(wanted)) {
        // A damaged catalogue noted in `refused` lets the start go on, so the player can be told
        // in a box; otherwise the error lists the languages there are.
        if (!given.empty() && (!refused || refused->empty())) {
            std::string known;
            for (const std::string& code : LanguagesAvailable()) known += (known.empty() ? "" : ", ") + code;
            if (error) *error = "there are no texts in the language '" + given + "' (there are: " + known + ")";
            return false;
        }
    }
    return true;
}

namespace {
// Absolute, so that a relative folder in the output can be found from anywhere; "." and ".." are
// resolved by text alone and the path need not exist.
std::string Shown(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}
}  // namespace

namespace {
// A paragraph of the help, wrapped at 79 columns, its lines after the
// first starting at `indent`; `first` may be shorter than the indent.
std::string Wrapped(const std::string& first, const std::string& text, size_t indent) {
    std::string out = first;
    size_t column = 0;
    // Counts characters, not bytes: an accented letter takes two bytes in UTF-8 but one column.
    const auto width = CodePointCount;
    // With an indent of 15, "  --window" is 10 wide and gets 5 spaces, while "  --frame-rate N" is
    // 16 wide and its text starts on the next line. An empty label with indent 0 must take the
    // other branch, or the paragraph would begin with an empty line.
    if (width(first) > 1 && width(first) + 1 > indent) out += "\n" + std::string(indent, ' ');
    else out += std::string(indent - width(first), ' ');
    column = indent;
    size_t at = 0;
    bool lineEmpty = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Several spaces in a row give empty words; skipping them leaves a single space between
        // words.
        if (word.empty()) continue;
        // The 1 is the space before the word: at column 70 a word of 8 just reaches 79, one of 9
        // wraps. A word too long for any line is not broken; it stands alone and runs over the
        // edge.
        if (!lineEmpty && column + 1 + width(word) > 79) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += width(word);
        lineEmpty = false;
    }
    return out + "\n";
}
}  // namespace

// Reads the language, the folder for the player's own files and the settings path as they stand at
// the call, so all of them must be settled before it.
std::string HelpText(const tdatasearch& data) {
    // The options themselves are the same in every language; what they do is told in the player's.
    const struct {
        const char* option;
        std::string text;
    } options[] = {
        {"--window", TrC("help", "play in a window, 800 x 600 enlarged by the largest whole factor that fits the desktop, "
                                 "instead of full screen")},
        {"--phones", TrC("help", "let phones be the players' keys from the start: the player set-up shows a code to scan "
                                 "(T there opens and closes them)")},
        {"--host", TrC("help", "open a network game at start: the player set-up shows this PC's address and the join "
                               "code, and the line a friend types to join is printed (H there opens and closes it)")},
        {"--join ADDRESS[:PORT] CODE", TrC("help", "join the network game at ADDRESS (port 27960 unless given) with its "
                                                   "join code")},
        {"--data DIR", TrC("help", "read the data files from DIR")},
        {"--language CODE", Fill(TrC("help", "speak the language CODE ({languages}); by default the one LANGUAGE, "
                                             "LC_ALL, LC_MESSAGES or LANG names, and Czech when they name none of these"),
                                 {{"languages", [] {
                                       // Built at each call, so it names the languages whose
                                       // catalogues were really loaded.
                                       std::string all;
                                       for (const std::string& code : LanguagesAvailable())
                                           all += (all.empty() ? "" : ", ") + code;
                                       return all;
                                   }()}})},
        {"--frame-rate N", TrC("help", "draw at most N pictures a second (default: one at every refresh of the display, "
                                       "60 a second when it does not say); 20 or less draws one picture per step of the game")},
        {"--replay FILE", TrC("help", "watch a recorded match (the game keeps the last 30)")},
        {"--export FILE MP4", TrC("help", "write a recorded match as a video clip (H.264 and AAC in MP4) and exit; with "
                                          "--scale N the picture is N times 800 x 600, with --threads N the encoder uses "
                                          "N cores (all)")},
        {"--quality Q", TrC("help", "the clip's quality: share (the default) makes it small enough for a chat, at most 5 MB a "
                                    "minute; high as sharp as it gets, several times bigger")},
        {"--size MB", TrC("help", "keep the clip under MB megabytes")},
        {"--from S, --to S", TrC("help", "the clip shows the match from S seconds, or up to S seconds")},
        {"--last S", TrC("help", "the clip shows the last S seconds up to the decision, and the pause after")},
        {"--help", TrC("help", "show this help and exit")},
        {"--version", TrC("help", "show the version and exit")},
    };
    std::string t = TrC("help", "Usage: hlidka [OPTION]...") + "\n";
    t += Wrapped("", TrC("help", "{game}: a party game for one to ten people at one PC. Every player has one key that "
                                 "fires his staggering policeman's pistol; the recoil is the only way to move."),
                 0);
    t += "\n";
    for (const auto& o : options) t += Wrapped(std::string("  ") + o.option, o.text, 15);
    t += "\n" + Wrapped("", TrC("help", "While playing, F11 or Alt+Enter switches between full screen and a window."), 0);
    t += "\n";
    // The labels line up whatever their length in the language.
    const std::string where = OwnFilesFolder().empty() ? "  " + TrC("help", "(the folder the game is started from)") : "";
    const std::string settings = SettingsFilePath();
    const std::pair<std::string, std::string> files[] = {
        {TrC("help", "Data files:"), data.dir.empty() ? TrC("help", "not found (see below)") : Shown(data.dir)},
        {TrC("help", "Player names:"), Shown(OwnFilePath("players.cfg")) + where},
        {TrC("help", "High scores:"), Shown(OwnFilePath("hsc.tab")) + where},
        {TrC("help", "Replays:"), Shown(OwnFilePath("replays")) + "/" + where},
        {TrC("help", "Settings:"), (settings.empty() ? TrC("help", "none (no home folder)") : Shown(settings)) + "  " +
                                       TrC("help", "(--window and --frame-rate override it for one run)")},
    };
    size_t column = 0;
    const auto width = CodePointCount;
    // One more than the widest label, which leaves at least one space and keeps the subtraction
    // below from going under zero. Labels 11 and 13 wide give column 14 and get 3 and 1 spaces.
    for (const auto& f : files) column = std::max(column, width(f.first) + 1);
    for (const auto& f : files) t += f.first + std::string(column - width(f.first), ' ') + f.second + "\n";
    if (data.dir.empty()) t += "\n" + NoDataMessage(data) + "\n";
    return t;
}

// Left untranslated, as it goes to the terminal and the end of the help; the message box has its
// own text in NoDataBoxText.
std::string NoDataMessage(const tdatasearch& data) {
    std::string t = "the game's data files (the folders Gmx, Graphics, Menu and Sounds) were not found. Looked in:\n";
    for (const std::string& p : data.looked) t += "  " + Shown(p) + "\n";
    t += "Name the folder that holds them with --data DIR.";
    return t;
}

// Returns the exit status of the process. The order of the steps matters: each early return comes
// as soon as what it needs is known.
int RunFromCommandLine(int argc, const char* const* argv, const char* version, const char* shareFromExe) {
    tcommandline options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, &error)) {
        std::fprintf(stderr, "hlidka: %s\nTry 'hlidka --help' for the options.\n", error.c_str());
        return 2;
    }
    // Answered before anything is searched or loaded, so it works without the data too.
    if (options.version) {
        std::printf("hlidka %s\n", version);
        return 0;
    }
    tdatasearch data = FindGameData(ExecutableFolder(), shareFromExe, options.dataDir);
    // Needs the search's result, which tells whether the data lie beside the program, and must
    // come before HelpText builds the paths of the player's files.
    SetOwnFilesFolder(ChooseOwnFilesFolder(data, UserDataFolder()));
    std::string refused;
    if (!ChooseLanguage(data, options.language, &error, &refused)) {
        std::fprintf(stderr, "hlidka: %s\nTry 'hlidka --help' for the options.\n", error.c_str());
        return 2;
    }
    // The language chosen in the settings, unless the command line names one.
    LoadSettings(SettingsFilePath());
    if (options.language.empty() && !Settings.language.empty()) {
        // Kept so that the language chosen so far can be put back when the settings name one
        // without texts. That is only reported, whereas a wrong '--language' ends the run.
        const std::string fromEnvironment = CurrentLanguage();
        if (!SetLanguage(Settings.language)) {
            std::fprintf(stderr, "hlidka: %s: there are no texts in the language '%s'\n", SettingsFilePath().c_str(),
                         Settings.language.c_str());
            SetLanguage(fromEnvironment);
        }
    }
    LanguageRefused = refused;
    // Late enough to speak the player's language and show the real paths, yet before the check for
    // data, so the help also appears when none were found.
    if (options.help) {
        std::fputs(HelpText(data).c_str(), stdout);
        return 0;
    }
    if (data.dir.empty()) {
        std::string text = NoDataMessage(data);
        std::fprintf(stderr, "hlidka: %s\n", text.c_str());
        // Pushes the line out before the box comes up and waits for the player.
        std::fflush(stderr);
        InstallMessagePainter();
        ShowMessageOverWindow("Vrávoravá hlídka", NoDataBoxText(data));
        return 1;
    }
    SetDataDir(data.dir);
    // An export ends here, so the overrides and the phone and network options below have no effect
    // on it.
    if (!options.exportReplay.empty()) {
        texportoptions exportOptions;
        exportOptions.scale = options.scale;
        exportOptions.threads = options.threads;
        // Without '--frame-rate' the export keeps the default rate of its own options; the rate in
        // the settings is not used.
        if (options.frameRate > 0) exportOptions.frameRate = options.frameRate;
        exportOptions.quality = options.highQuality ? texportoptions::tquality::high : texportoptions::tquality::share;
        exportOptions.sizeLimit = options.sizeLimit;
        exportOptions.fromMs = options.fromMs;
        exportOptions.toMs = options.toMs;
        exportOptions.lastMs = options.lastMs;
        return RunExport(options.exportReplay, options.exportClip, exportOptions);
    }
    // The overrides are held apart from the loaded settings and apply to this run.
    OverrideSettings(options);
    // RunGame takes only the replay's name, empty when none was given, so the remaining choices
    // are left in these variables and must be set before the call.
    PhonesAtStart = options.phones;
    NetHostAtStart = options.host;
    NetJoinAtStartAddress = options.joinAddress;
    NetJoinAtStartPort = options.joinPort;
    NetJoinAtStartCode = options.joinCode;
    return RunGame(options.replay);
}
