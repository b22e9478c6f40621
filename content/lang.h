// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's language: every text a player sees comes from one gettext
// catalogue (.po) per language. Czech is the game's own language; its
// catalogue is built into the program, so it is there whatever happens to the
// data files, and anything another catalogue lacks is shown in Czech. The
// others are read at start from the data folder's po/, one file each: a new
// language is one new file and no code.
//
// The texts' ids are English, as translators' tools expect; they appear in
// the code only inside Tr() and its kin, which xgettext reads to make the
// template po/hlidka.pot. Texts are UTF-8 (any letter the font has); the
// players' names stay Windows-1250 and are turned into UTF-8 where drawn.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The game's name, the same in every language; "{game}" in a text stands for it.
constexpr const char* GameName = "Vrávoravá hlídka";

// One catalogue as read.
struct tcatalogue {
    std::string language;  // the header's Language:, e.g. "de" or "pt_BR"
    int pluralCount = 2;   // nplurals
    // The plural expression as a tree, its root last.
    struct tnode {
        char op;  // 'n', '#' (a number), '?', '!', or the operator's first letter ('=' '<' 'l' for <= ...)
        int64_t value = 0;
        int a = -1, b = -1, c = -1;  // operands: nodes of this list
    };
    std::vector<tnode> plural;
    // The translations by context and id (context "\x04" id, as gettext keys
    // them); a plural text has one form per plural, a plain one a single form.
    std::map<std::string, std::vector<std::string>, std::less<>> texts;
};

// Reads a catalogue. False with a precise English reason (its line number
// included) when the text is not a sound catalogue: bad syntax or escape, not
// UTF-8, no or a bad Plural-Forms, a plural with the wrong number of forms, an
// id twice. Untranslated and fuzzy entries are left out, as msgfmt does.
bool ParseCatalogue(std::string_view text, tcatalogue& out, std::string* error);
// Catalogues beyond this size are not ours.
constexpr size_t MaxCatalogueBytes = 1 << 20;

// Which form of a plural text the catalogue's rule picks for n (0 when the
// rule gives a form the catalogue does not have).
int PluralForm(const tcatalogue& c, int64_t n);

// The text of `id` (with its context, when not empty) in the current language.
std::string Tr(const char* id);
std::string TrC(const char* context, const char* id);
// The form of a plural text for n; `plural` is the English plural.
std::string TrN(const char* id, const char* plural, int64_t n);
// An id marked for the template where its text is looked up later (tables).
struct ttextid {
    const char* context;  // null for none
    const char* id;
};
constexpr ttextid TrMark(const char* id) { return {nullptr, id}; }
constexpr ttextid TrMarkC(const char* context, const char* id) { return {context, id}; }
std::string Tr(const ttextid& text);

// The text with each "{name}" replaced by its value; unknown ones stay.
std::string Fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values);

// The built-in Czech catalogue and those in `folder` (every *.po there; a
// damaged one is left out and its reason added to *problems, one English line
// each). May be called again, e.g. by tests with a folder of their own.
void LoadCatalogues(const std::string& folder, std::vector<std::string>* problems = nullptr);
// The codes of the languages there are catalogues for, Czech first.
std::vector<std::string> LanguagesAvailable();
// The catalogue of a language, or null.
const tcatalogue* CatalogueOf(const std::string& code);
// Chooses the language: true when there is a catalogue for `code` ("de",
// "de_AT", "de_AT.UTF-8@euro" all find "de"); otherwise Czech, and false.
bool SetLanguage(const std::string& code);
// The code of the language in use ("cs" until SetLanguage chose another).
const std::string& CurrentLanguage();
// The language the environment asks for, as gettext programs read it:
// LANGUAGE's list first (unless the locale is C or POSIX), then LC_ALL,
// LC_MESSAGES, LANG; the first one with a catalogue wins; "cs" when none.
// `getenv` is the lookup (std::getenv in the game).
std::string LanguageFromEnvironment(const char* (*getenv)(const char*));
// The first of the codes (browser language tags like "de-AT" too) there is
// a catalogue for, or empty.
std::string FirstLanguageAvailable(const std::vector<std::string>& codes);
// The text in the given language (Czech where that one lacks it).
std::string TrIn(const std::string& language, const ttextid& text);
// Every language's text of `id`, the built-in Czech first (for texts that
// mean the same in any language, like the default player name).
std::vector<std::string> TextsInEveryLanguage(const ttextid& text);

// The Czech catalogue's own text, as built in.
std::string_view BuiltInCzechCatalogue();
