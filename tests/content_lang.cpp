// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogues: the reader and what it refuses, the plural rules, the
// choice of language, the Czech texts against their golden list, and every
// shipped language holding every text of the template and nothing stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "platform/cp1250.h"

namespace {

// The shipped catalogues. Both fixtures load this folder again in TearDown, so a test that loads a
// small folder of its own does not leave it to the tests after it.
const std::string PoFolder = std::string(SOURCE_DIR) + "/po";

// Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened gives an empty string and no error, so callers need a check of their own, such as the
// least number of golden entries or the search for the template's header lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Header(const std::string& plural = "nplurals=2; plural=(n != 1);", const std::string& language = "de") {
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + plural + "\\n\"\n\n";
}

// The loaded catalogues and the current language are global, so each test starts from the shipped
// folder. TearDown restores both, in this order: the catalogues first, then Czech, because a test
// may have ended early on a failed ASSERT with another language or folder in force.
struct tlanguagefixture : ::testing::Test {
    void SetUp() override { LoadCatalogues(PoFolder); }
    void TearDown() override {
        LoadCatalogues(PoFolder);
        SetLanguage("cs");
    }
};
using Catalogues = tlanguagefixture;

TEST(CatalogueReader, ReadsEntriesContextsPluralsAndEscapes) {
    // One text with each kind of entry the reader must tell apart. "Hil" and "fe" are two strings
    // under one msgstr and have to be joined, and the last three entries must be accepted without
    // being stored.
    const std::string text = Header() +
                             "# a comment\n"
                             "msgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                             "msgctxt \"menu\"\nmsgid \"Help\"\nmsgstr \"Hil\"\n\"fe\"\n\n"
                             "msgid \"{n} player\"\nmsgid_plural \"{n} players\"\nmsgstr[0] \"{n} Spieler\"\n"
                             "msgstr[1] \"{n} Spieler!\"\n\n"
                             "msgid \"Two\\nlines \\\"quoted\\\"\"\nmsgstr \"Zwei\\nZeilen \\\"zitiert\\\"\"\n\n"
                             "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
                             "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Unscharf\"\n\n"
                             "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n";
    tcatalogue c;
    std::string why;
    ASSERT_TRUE(ParseCatalogue(text, c, &why)) << why;
    EXPECT_EQ(c.language, "de");
    EXPECT_EQ(c.pluralCount, 2);
    EXPECT_EQ(c.texts.at("Hello"), std::vector<std::string>{"Hallo"});
    // A context is part of the key: context, byte 4, then the id. The hex escape stops at H
    // because H is no hex digit; a context followed by an id starting with A to F would need the
    // literal split.
    EXPECT_EQ(c.texts.at(std::string("menu\x04Help")), std::vector<std::string>{"Hilfe"});
    // A plural entry is stored under its singular id alone, with its forms in the order of their
    // msgstr numbers.
    EXPECT_EQ(c.texts.at("{n} player").size(), 2u);
    EXPECT_EQ(c.texts.at("Two\nlines \"quoted\"").front(), "Zwei\nZeilen \"zitiert\"");
    // Shown in the game's own language instead, as msgfmt leaves them out.
    EXPECT_EQ(c.texts.count("Untranslated"), 0u);
    EXPECT_EQ(c.texts.count("Fuzzy"), 0u);
    EXPECT_EQ(c.texts.count("Old"), 0u);
}

TEST(CatalogueReader, RefusesDamagedCatalogues) {
    const std::string entry = "msgid \"a\"\nmsgstr \"b\"\n";
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"no header", entry, "no header"},
        {"no charset", "msgid \"\"\nmsgstr \"Language: de\\nPlural-Forms: nplurals=2; plural=n!=1;\\n\"\n", "UTF-8"},
        {"no language", Header("nplurals=2; plural=(n != 1);", "") + entry, "Language"},
        {"no plural rule", Header("nplurals=2;") + entry, "plural"},
        {"too many plurals", Header("nplurals=9; plural=n;") + entry, "nplurals"},
        {"a rule that is no expression", Header("nplurals=2; plural=(n != ;") + entry, "expression"},
        {"a rule nested without end", Header("nplurals=2; plural=" + std::string(500, '(') + "n" + std::string(500, ')') + ";") + entry,
         "expression"},
        {"not UTF-8", Header() + "msgid \"a\"\nmsgstr \"\xE9t\xE9\"\n", "line 8: not UTF-8"},
        {"an open string", Header() + "msgid \"a\nmsgstr \"b\"\n", "line 7: a string without its closing quote"},
        {"an unknown escape", Header() + "msgid \"a\\q\"\nmsgstr \"b\"\n", "unknown escape"},
        {"an unknown keyword", Header() + "msgtext \"a\"\n", "unknown keyword"},
        {"a string of no keyword", Header() + "# a comment ends the header\n\"a\"\n", "belongs to no keyword"},
        {"msgstr without msgid", Header() + "#\nmsgstr \"b\"\n", "msgstr without msgid"},
        {"msgstr twice", Header() + "msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", "msgstr given twice"},
        {"msgid without msgstr", Header() + "msgid \"a\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", "without msgstr"},
        {"an id twice", Header() + entry + "\n" + entry, "twice"},
        {"a plural short of forms", Header() + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", "forms"},
        {"plural forms with a gap", Header() + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[2] \"c\"\n",
         "without gaps"},
        {"a plain msgstr on a plural", Header() + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n", "msgstr[0]"},
        {"forms on a plain text", Header() + "msgid \"a\"\nmsgstr[0] \"b\"\n", "msgid_plural"},
        {"text after the string", Header() + "msgid \"a\" x\nmsgstr \"b\"\n", "after the string"},
        {"too large", std::string(MaxCatalogueBytes + 1, '#'), "larger"},
    };
    for (const auto& c : cases) {
        tcatalogue cat;
        // Filled beforehand, so that the check at the end of the loop shows that a refusal clears
        // the catalogue it was given, and does not merely leave an untouched one empty.
        cat.language = "left over";
        std::string why;
        EXPECT_FALSE(ParseCatalogue(c.text, cat, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_TRUE(cat.texts.empty() && cat.language.empty()) << c.what;
    }
}

TEST(CatalogueReader, PluralRulesPickTheirForms) {
    // Each pair is a number and the index of the form it must get. In the second rule 22 gives 1,
    // since 22%10 is 2 and 22%100 is at least 20, while 112 gives 2, since 112%100 is 12 and lies
    // in the excluded range from 10 to 19. The first rule compares n itself, so there 22 gets form
    // 2. A remainder by zero counts as 0 and does not trap: !(3 % 0) is true and picks form 1.
    const struct {
        const char* rule;
        std::vector<std::pair<int64_t, int>> forms;
    } cases[] = {
        {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {10, 2}, {22, 2}}},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {{1, 0}, {2, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {104, 1}, {112, 2}}},
        {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{1, 0}, {7, 0}}},
        // A rule that names a form the catalogue has not falls to the first.
        {"nplurals=2; plural=n;", {{1, 1}, {5, 0}}},
        {"nplurals=2; plural=!(n % 0) ? 1 : 0;", {{3, 1}}},
        // Overflow wraps instead of being undefined.
        {"nplurals=2; plural=(999999999*999999999*999999999*n) % 2 != 0;", {{1, 1}, {2, 0}}},
    };
    for (const auto& c : cases) {
        tcatalogue cat;
        std::string why;
        // The rule is read together with its catalogue, so a header without entries is enough
        // here. ASSERT stops the test, as the forms of a refused catalogue would mean nothing.
        ASSERT_TRUE(ParseCatalogue(Header(c.rule), cat, &why)) << c.rule << ": " << why;
        for (auto [n, form] : c.forms) EXPECT_EQ(PluralForm(cat, n), form) << c.rule << " n=" << n;
    }
}

TEST(Texts, FillReplacesNamedPlaceholders) {
    EXPECT_EQ(Fill("{mode}, {room}, {count} hráči:", {{"mode", "Zátah"}, {"room", "Hospoda"}, {"count", "3"}}),
              "Zátah, Hospoda, 3 hráči:");
    // A name may occur more than once, and a placeholder without a value stays in the text as
    // written, so a forgotten value is visible on the screen.
    EXPECT_EQ(Fill("{a}{a} {b}", {{"a", "x"}}), "xx {b}");
    // Without a closing brace there is no placeholder, even though a value named "end" is given;
    // the rest of the text is copied unchanged.
    EXPECT_EQ(Fill("no { end", {{"end", "x"}}), "no { end");
    EXPECT_EQ(Fill("{v}", {{"v", "{v}"}}), "{v}");  // a value is not filled again
}

// A folder of small catalogues, for choosing among them.
struct tsmallcatalogues : ::testing::Test {
    // The name is fixed, so a run that was broken off may have left the folder behind; SetUp
    // empties it before writing.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hlidka-lang-choice";
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Each catalogue translates its single text to its own code. There is no cs.po among them,
        // so the Czech results in the tests come from the catalogue built into the game. Each
        // stream is a temporary that closes at the end of its statement, so the files are complete
        // before LoadCatalogues reads them.
        for (const char* code : {"de", "en", "es", "fr", "pl", "sk"})
            std::ofstream(dir / (std::string(code) + ".po")) << Header("nplurals=2; plural=(n != 1);", code)
                                                             << "msgid \"Victory!\"\nmsgstr \"" << code << "\"\n";
        LoadCatalogues(dir.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        LoadCatalogues(PoFolder);
        SetLanguage("cs");
    }
};
using SmallCatalogues = tsmallcatalogues;

TEST_F(SmallCatalogues, LanguageComesFromTheEnvironmentAsGettextReadsIt) {
    // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is a list that goes before them, but
    // only when they name a real locale: with LANG=C or nothing set it is ignored. In "xx:pl:de"
    // the unknown xx is passed over and pl is taken. Where nothing fits, the answer is Czech.
    const struct {
        const char* what;
        std::map<std::string, std::string> env;
        const char* language;
    } cases[] = {
        {"nothing set", {}, "cs"},
        {"LANG", {{"LANG", "en_US.UTF-8"}}, "en"},
        {"LC_MESSAGES over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "de"},
        {"LC_ALL over both", {{"LANG", "en_US"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr"},
        {"LANGUAGE's list first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "xx:pl:de"}}, "pl"},
        {"LANGUAGE ignored under C", {{"LANG", "C"}, {"LANGUAGE", "de"}}, "cs"},
        {"LANGUAGE ignored without a locale", {{"LANGUAGE", "de"}}, "cs"},
        {"a country and modifier", {{"LANG", "sk_SK.UTF-8@euro"}}, "sk"},
        {"a language there is none of", {{"LANG", "ja_JP.UTF-8"}}, "cs"},
        {"Czech by name", {{"LANGUAGE", "cs:en"}, {"LANG", "en_GB.UTF-8"}}, "cs"},
    };
    for (const auto& c : cases) {
        // Static, so that the lambda below can reach it without a capture; a lambda with captures
        // would not convert to a plain function pointer. It has to be set anew for each case
        // before the call.
        static const std::map<std::string, std::string>* env = nullptr;
        env = &c.env;
        // Behaves like getenv: a null pointer for a variable that is not set, which differs from
        // one set to an empty text.
        auto get = [](const char* name) -> const char* {
            auto it = env->find(name);
            return it == env->end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LanguageFromEnvironment(get), c.language) << c.what;
    }
    // The country is dropped when only the bare language exists, so es-MX finds es before de gets
    // its turn. Unlike LanguageFromEnvironment, this one answers with an empty string when nothing
    // fits and leaves the fallback to the caller.
    EXPECT_EQ(FirstLanguageAvailable({"es-MX", "de"}), "es");
    EXPECT_EQ(FirstLanguageAvailable({"zh-CN"}), "");
}

TEST_F(Catalogues, TextsFollowTheLanguageAndFallBackToCzech) {
    // The locale name is reduced to its language, "en". The same ModeNames entry is read again
    // after the next switch, which shows that these tables follow the current language and are not
    // fixed at start.
    ASSERT_TRUE(SetLanguage("en_GB.UTF-8"));
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(ModeNames[1], "Unsteady Steps");
    EXPECT_EQ(Tr("Victory!"), TrIn("en", TrMark("Victory!")));
    // TrN only chooses the form; the placeholders come back unfilled and are left to Fill.
    EXPECT_EQ(TrN("{mode}, {room}, {count} player:", "{mode}, {room}, {count} players:", 2),
              "{mode}, {room}, {count} players:");
    // A text no catalogue has shows its id; the default names follow too.
    EXPECT_EQ(Tr("Not a text of the game"), "Not a text of the game");
    // A failed switch does not keep the language before it: it returns false and goes to Czech.
    // The checks after it rely on that, with 5 picking the Czech form "hráčů".
    EXPECT_FALSE(SetLanguage("xx"));
    EXPECT_EQ(CurrentLanguage(), "cs");
    EXPECT_EQ(ModeNames[1], "Nejisté kroky");
    EXPECT_EQ(TrN("{mode}, {room}, {count} player:", "{mode}, {room}, {count} players:", 5),
              "{mode}, {room}, {count} hráčů:");
}

TEST_F(Catalogues, ADamagedCatalogueIsLeftOutWithItsReason) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hlidka-lang-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "de.po") << Header() << "msgid \"Victory!\"\nmsgstr \"Sieg!\"\n";
    std::ofstream(dir / "fr.po") << Header("nplurals=2; plural=(n > 1);", "fr") << "msgid \"Victory!\nmsgstr \"\"\n";
    std::ofstream(dir / "cs.po") << Header("nplurals=2; plural=(n != 1);", "cs") << "msgid \"Victory!\"\nmsgstr \"X\"\n";
    std::vector<std::string> problems;
    LoadCatalogues(dir.string(), &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("fr.po: line 7"), std::string::npos) << problems[0];
    EXPECT_EQ(LanguagesAvailable(), (std::vector<std::string>{"cs", "de"}));
    EXPECT_FALSE(SetLanguage("fr"));
    EXPECT_EQ(Tr("Victory!"), "Vítězství!");  // a file can never replace the built-in Czech
    ASSERT_TRUE(SetLanguage("de"));
    EXPECT_EQ(Tr("Victory!"), "Sieg!");
    EXPECT_EQ(Tr("Defeat!"), "Prohra!");  // what the catalogue lacks is Czech
    std::filesystem::remove_all(dir);
}

// The golden list holds every Czech text as the screens got it before the
// catalogues: a changed byte, a lost text or a new one fails here.
TEST_F(Catalogues, CzechTextsAreExactlyTheGoldenList) {
    const tcatalogue* cs = CatalogueOf("cs");
    ASSERT_NE(cs, nullptr);
    auto unescape = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\\' || i + 1 == s.size()) {
                out += s[i];
                continue;
            }
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        return out;
    };
    // The file is read line by line: "@ " sets the context for the ids after it, and a bare "@"
    // clears it; "id " sets the key, built with byte 4 as in the catalogue; each "= " line adds
    // one form to the current key, so a plural text has several in a row. Other lines are skipped.
    std::map<std::string, std::vector<std::string>> golden;
    std::istringstream in(ReadFile(std::string(SOURCE_DIR) + "/tests/fixtures/cs-golden.txt"));
    std::string line, context, key;
    while (std::getline(in, line)) {
        if (line.rfind("@", 0) == 0) context = line.size() > 2 ? line.substr(2) : "";
        else if (line.rfind("id ", 0) == 0) key = (context.empty() ? "" : context + '\x04') + unescape(line.substr(3));
        else if (line.rfind("= ", 0) == 0) golden[key].push_back(unescape(line.substr(2)));
    }
    // Guards against an empty pass: a missing fixture reads as an empty string, and the loop below
    // would then have nothing to compare.
    ASSERT_GT(golden.size(), 150u);
    for (const auto& [k, forms] : golden) {
        auto it = cs->texts.find(k);
        ASSERT_NE(it, cs->texts.end()) << "the Czech catalogue lost " << k;
        EXPECT_EQ(it->second, forms) << k;
        // Czech keeps to Windows-1250, so it shows exactly as it always did.
        for (const std::string& f : forms) EXPECT_EQ(ToUtf8(W(f)), f) << k;
    }
    // The other direction. The loop above finds texts lost or changed, this one finds texts added
    // without a golden entry.
    for (const auto& [k, forms] : cs->texts) EXPECT_EQ(golden.count(k), 1u) << "not in the golden list: " << k;
    // As the screens take them: CR breaks in the long texts.
    EXPECT_EQ(ModeTexts[10], "Každý má jen jeden život.\r\rVyhrává ten, kdo jako poslední zůstane stát na nohou.");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // page begins with this text.
    EXPECT_EQ(HelpTexts[1].rfind("Vítejte ve Vrávoravé hlídce!\r\r", 0), 0u);
}

// Collects the placeholders with their braces, as a set, since a translation may change their
// order or repeat one: "{a}{a} {b}" gives {a} and {b}. An opening brace with no closing one after
// it ends the search.
std::set<std::string> Placeholders(const std::string& s) {
    std::set<std::string> out;
    for (size_t at = 0; (at = s.find('{', at)) != std::string::npos; ++at) {
        const size_t end = s.find('}', at);
        if (end == std::string::npos) break;
        out.insert(s.substr(at, end - at + 1));
    }
    return out;
}

// The template holds every text the code asks for (scripts/texts.sh checks
// that); here every language has each of them, and nothing else.
TEST_F(Catalogues, EveryLanguageHasEveryTextAndNoStaleOne) {
    std::string pot = ReadFile(PoFolder + "/hlidka.pot");
    // The template names no language and no plural rule of its own.
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"Language: \\n\"", "\"Language: en\\n\""},
                            {"nplurals=INTEGER; plural=EXPRESSION;", "nplurals=2; plural=(n != 1);"}}) {
        const size_t at = pot.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pot.replace(at, from.size(), to);
    }
    // Read with every msgstr filled, so that the reader keeps every id; the
    // header's msgstr goes on over the lines after it.
    std::istringstream lines(pot);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    pot.clear();
    // An entry with an empty msgstr would be left out by the reader, so "x" is put in: msgstr ""
    // becomes msgstr "x", and msgstr[0] "" likewise. An empty msgstr followed by a quoted line is
    // a text that continues, as the header does, and is left alone.
    for (size_t i = 0; i < all.size(); ++i) {
        const bool empty = all[i].rfind("msgstr", 0) == 0 && all[i].size() >= 2 &&
                           all[i].compare(all[i].size() - 2, 2, "\"\"") == 0;
        const bool goesOn = i + 1 < all.size() && all[i + 1].rfind("\"", 0) == 0;
        pot += (empty && !goesOn ? all[i].substr(0, all[i].size() - 2) + "\"x\"" : all[i]) + "\n";
    }
    tcatalogue templ;
    std::string why;
    ASSERT_TRUE(ParseCatalogue(pot, templ, &why)) << why;
    ASSERT_GT(templ.texts.size(), 150u);

    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(PoFolder))
        if (e.path().extension() == ".po") files.push_back(e.path().string());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        tcatalogue c;
        ASSERT_TRUE(ParseCatalogue(ReadFile(file), c, &why)) << why;
        // The file's name must agree with the language its header gives.
        EXPECT_EQ(std::filesystem::path(file).stem().string(), c.language);
        for (const auto& [key, forms] : templ.texts) {
            auto it = c.texts.find(key);
            if (it == c.texts.end()) {
                ADD_FAILURE() << "untranslated (or fuzzy): " << key;
                continue;
            }
            // The context before byte 4 is no part of the shown text, so only the id after it is
            // searched for placeholders.
            const size_t bar = key.find('\x04');
            const std::string id = bar == std::string::npos ? key : key.substr(bar + 1);
            // Every value the code fills in is shown; {game} may be left out.
            std::set<std::string> wanted = Placeholders(id);
            wanted.erase("{game}");
            // All forms are held to the placeholders of the singular id, so a form for one player
            // must show {count} as well.
            for (const std::string& form : it->second) {
                std::set<std::string> has = Placeholders(form);
                has.erase("{game}");
                EXPECT_EQ(has, wanted) << key << " -> " << form;
                // A line break at the end must be in both texts or in neither, since the code that
                // joins them relies on the id.
                EXPECT_EQ(form.back() == '\n', id.back() == '\n') << key;
            }
        }
        // Ids the template no longer has are reported here; the loop above cannot see them, as it
        // walks only the template.
        for (const auto& [key, forms] : c.texts) EXPECT_EQ(templ.texts.count(key), 1u) << "stale: " << key;
    }
}

// The default names are stored in players.cfg: Windows-1250, within the
// name's length with the highest slot number.
TEST_F(Catalogues, DefaultNamesFitTheRosterInEveryLanguage) {
    for (const std::string& language : LanguagesAvailable()) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        // The highest slot number gives the longest of the numbered names, so if this one fits,
        // the others of the language do too.
        const std::string solo = DefaultSoloName(), ten = DefaultSlotName(SlotCount);
        // The default names are made in Windows-1250. Turning them back to UTF-8 and comparing
        // with the catalogue shows that no letter was lost on the way.
        EXPECT_EQ(ToUtf8(solo), TrIn(language, TrMarkC("default name", "Player")));
        EXPECT_EQ(ToUtf8(ten), Fill(TrIn(language, TrMarkC("default name", "Player {number}")), {{"number", "10"}}));
        // Counted in bytes, which in Windows-1250 is the same as letters.
        EXPECT_LE(ten.size(), size_t(MaxNameLength));
        EXPECT_TRUE(PlainName(solo) && PlainName(ten));
        // Any language's default counts as one, whatever the language now.
        SetLanguage("cs");
        // The loop sets its own language again on the next round, so switching to Czech here does
        // not disturb it.
        EXPECT_TRUE(IsDefaultName(ten));
        EXPECT_TRUE(IsDefaultName(solo));
    }
    EXPECT_FALSE(IsDefaultName("Pepa"));
}

}  // namespace
