// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/lang.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using tnode = tcatalogue::tnode;

// ---- the plural rule: a C expression of n, as gettext writes it ----

struct tpluralparser {
    // Views into the caller's string, so that string must outlive the parser.
    std::string_view s;
    size_t at = 0;
    // The catalogue's own list: nodes are written straight into it, so the caller clears it before
    // parsing and again after a failure.
    std::vector<tnode>& nodes;
    // Counts open Expression and Unary calls together, so nested brackets and runs of "!" draw on
    // the same limit of 40.
    int depth = 0;
    bool failed = false;

    void Skip() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }
    // Takes the token if it comes next after blanks. On a miss the blanks stay skipped but nothing
    // else is consumed, so the caller can try another token.
    bool Eat(std::string_view token) {
        Skip();
        if (s.substr(at, token.size()) != token) return false;
        // "<" must not take the first half of "<=", nor "!" of "!=".
        if (token.size() == 1 && at + 1 < s.size() && s[at + 1] == '=' && (token == "<" || token == ">" || token == "!"))
            return false;
        at += token.size();
        return true;
    }
    // Returns the node's index, not a pointer, because the vector moves its nodes as it grows.
    // Operands are added before the node that uses them, so a finished tree has its root at the
    // end.
    int Add(char op, int a = -1, int b = -1, int c = -1, int64_t value = 0) {
        nodes.push_back({op, value, a, b, c});
        return int(nodes.size()) - 1;
    }
    int Fail() {
        failed = true;
        return -1;
    }
    // A damaged file must not take the stack with it.
    int Expression() {
        if (++depth > 40 || nodes.size() > 400) return Fail();
        int e = Condition();
        --depth;
        return e;
    }
    // The lowest level of the grammar. Both branches go back to Expression, so a chain groups to
    // the right: "n==1 ? 0 : n>=2 ? 1 : 2" reads as n==1 ? 0 : (n>=2 ? 1 : 2).
    int Condition() {
        int c = Or();
        if (failed) return -1;
        if (!Eat("?")) return c;
        int a = Expression();
        if (failed || !Eat(":")) return Fail();
        int b = Expression();
        return failed ? -1 : Add('?', c, a, b);
    }
    // Reads one precedence level: operands come from the next tighter level, and the loop hangs
    // each result under the following operator. That makes the operators group to the left: 7-2-1
    // becomes (7-2)-1, which is 4.
    template <class Next> int Binary(Next next, std::initializer_list<std::pair<std::string_view, char>> ops) {
        int left = (this->*next)();
        for (;;) {
            if (failed) return -1;
            char op = 0;
            for (auto [token, code] : ops)
                if (Eat(token)) {
                    op = code;
                    break;
                }
            if (!op) return left;
            // An operator without a right operand, as in "n+", fails here because Primary finds
            // nothing to read.
            int right = (this->*next)();
            if (failed) return -1;
            left = Add(op, left, right);
        }
    }
    // From here down to Primary each level binds tighter than the one before, as in C: || && == <
    // + * and then "!". Moving a level changes what existing rules mean.
    int Or() { return Binary(&tpluralparser::And, {{"||", '|'}}); }
    int And() { return Binary(&tpluralparser::Equality, {{"&&", '&'}}); }
    int Equality() { return Binary(&tpluralparser::Relation, {{"==", '='}, {"!=", 'd'}}); }
    int Relation() { return Binary(&tpluralparser::Sum, {{"<=", 'l'}, {">=", 'g'}, {"<", '<'}, {">", '>'}}); }
    int Sum() { return Binary(&tpluralparser::Product, {{"+", '+'}, {"-", '-'}}); }
    int Product() { return Binary(&tpluralparser::Unary, {{"*", '*'}, {"/", '/'}, {"%", '%'}}); }
    int Unary() {
        if (Eat("!")) {
            // "!" calls Unary directly and bypasses Expression, so it has to count depth itself;
            // otherwise a long run of "!" would recurse without a limit.
            if (++depth > 40) return Fail();
            int a = Unary();
            --depth;
            return failed ? -1 : Add('!', a);
        }
        return Primary();
    }
    int Primary() {
        Skip();
        if (at >= s.size()) return Fail();
        if (s[at] == 'n') {
            ++at;
            return Add('n');
        }
        if (std::isdigit(uint8_t(s[at]))) {
            // The limit on v ends the loop long before int64_t could overflow. Digits left over
            // are not an operator, so the parse then fails instead of using a shortened number.
            int64_t v = 0;
            while (at < s.size() && std::isdigit(uint8_t(s[at])) && v < 1000000000) v = v * 10 + (s[at++] - '0');
            return Add('#', -1, -1, -1, v);
        }
        if (Eat("(")) {
            int e = Expression();
            if (failed || !Eat(")")) return Fail();
            return e;
        }
        return Fail();
    }
};

// Walks the tree from node i. An index outside the list, such as the -1 of an absent operand,
// counts as 0.
int64_t Evaluate(const std::vector<tnode>& nodes, int i, int64_t n) {
    if (i < 0 || size_t(i) >= nodes.size()) return 0;
    const tnode& e = nodes[size_t(i)];
    // Lambdas, so an operand is evaluated only when its case asks for it: "?" runs just the chosen
    // branch, and | and & stop early as || and && do in C.
    auto A = [&] { return Evaluate(nodes, e.a, n); };
    auto B = [&] { return Evaluate(nodes, e.b, n); };
    switch (e.op) {
        case 'n': return n;
        case '#': return e.value;
        case '?': return A() ? B() : Evaluate(nodes, e.c, n);
        case '!': return !A();
        case '|': return A() || B();
        case '&': return A() && B();
        case '=': return A() == B();
        case 'd': return A() != B();
        case 'l': return A() <= B();
        case 'g': return A() >= B();
        case '<': return A() < B();
        case '>': return A() > B();
        // A damaged rule may overflow: it wraps, as C's unsigned numbers do.
        case '+': return int64_t(uint64_t(A()) + uint64_t(B()));
        case '-': return int64_t(uint64_t(A()) - uint64_t(B()));
        case '*': return int64_t(uint64_t(A()) * uint64_t(B()));
        case '/': {
            const int64_t a = A(), b = B();
            // Dividing by zero and INT64_MIN / -1 are both undefined in C++ and can stop the
            // program, so they give 0. The remainder below needs the same guard.
            return b == 0 || (b == -1 && a == INT64_MIN) ? 0 : a / b;
        }
        case '%': {
            const int64_t a = A(), b = B();
            return b == 0 || (b == -1 && a == INT64_MIN) ? 0 : a % b;
        }
    }
    return 0;
}

// ---- the .po file ----

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        // The lead byte gives the length of the sequence: 0xC5 means two bytes. A continuation
        // byte in lead position (0x80 to 0xBF) gets 0 and is refused.
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, and the leads 0xC0 and 0xC1,
        // which could only encode ASCII in two bytes.
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < len; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// One entry while it is being read. formSeen runs parallel to forms and tells a form given as an
// empty string from one that was never given.
struct tentry {
    bool fuzzy = false, hasId = false, hasPlural = false;
    int line = 0;
    std::string context, id, plural;
    bool hasContext = false;
    std::vector<std::string> forms;
    std::vector<bool> formSeen;
};

// The value of a header field ("Plural-Forms: ...\n"), or empty.
std::string HeaderField(const std::string& header, std::string_view name) {
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find('\n', at);
        if (end == std::string::npos) end = header.size();
        std::string_view line(header.data() + at, end - at);
        // The colon must follow the name directly, so asking for "Language" does not match a
        // "Language-Team:" line. The size test comes first so that line[name.size()] exists.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            std::string_view v = line.substr(name.size() + 1);
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.remove_suffix(1);
            return std::string(v);
        }
        at = end + 1;
    }
    return {};
}

bool ParsePluralForms(const std::string& field, tcatalogue& out, std::string& why) {
    const size_t np = field.find("nplurals=");
    // The search starts behind nplurals=, so the two parts must stand in that order.
    const size_t pl = field.find("plural=", np == std::string::npos ? 0 : np + 9);
    if (np == std::string::npos || pl == std::string::npos) {
        why = "the header's Plural-Forms needs nplurals= and plural=";
        return false;
    }
    int count = 0;
    size_t i = np + 9;
    while (i < field.size() && std::isdigit(uint8_t(field[i])) && count < 100) count = count * 10 + (field[i++] - '0');
    if (count < 1 || count > 6) {
        why = "the header's nplurals must be 1 to 6";
        return false;
    }
    std::string expr = field.substr(pl + 7);
    while (!expr.empty() && (expr.back() == ';' || expr.back() == ' ')) expr.pop_back();
    out.plural.clear();
    // The parser views expr and fills out.plural directly, so neither may change until the root
    // has been checked.
    tpluralparser p{expr, 0, out.plural};
    int root = p.Expression();
    p.Skip();
    // Text left over after a complete expression is an error too: "n>1 n" parses as n>1 and then
    // stops before the end.
    if (p.failed || root < 0 || p.at != expr.size()) {
        why = "the header's plural= is not an expression of n";
        out.plural.clear();
        return false;
    }
    // The root last, so evaluation starts from the end.
    if (size_t(root) != out.plural.size() - 1) out.plural.push_back(out.plural[size_t(root)]);
    // Set only once the expression is accepted; pluralCount and plural have to agree, since
    // PluralForm checks the result of one against the other.
    out.pluralCount = count;
    return true;
}

}  // namespace

int PluralForm(const tcatalogue& c, int64_t n) {
    // A catalogue without a rule, such as the Czech one after a failed parse, uses the English
    // rule: form 0 for 1, form 1 for everything else.
    if (c.plural.empty()) return n == 1 ? 0 : 1;
    int64_t f = Evaluate(c.plural, int(c.plural.size()) - 1, n);
    // Keeps the result a usable index: with nplurals=2, a rule that yields 2 or a negative number
    // gives form 0.
    return f >= 0 && f < c.pluralCount ? int(f) : 0;
}

bool ParseCatalogue(std::string_view text, tcatalogue& out, std::string* error) {
    out = tcatalogue{};
    int lineNo = 0;
    // Each error goes through here: it reports the current lineNo, empties out so that no
    // half-read catalogue remains, and returns false for the caller to pass on. Later steps set
    // lineNo by hand for that reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        out = tcatalogue{};
        return false;
    };
    if (text.size() > MaxCatalogueBytes) return fail("larger than a catalogue can be");
    // Drops a UTF-8 byte order mark, which would otherwise be read as part of the first line's
    // keyword.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!ValidUtf8(text)) {
        // The message names the first line that is not UTF-8.
        size_t at = 0;
        // Checking line by line finds the same damage as checking the whole, because a newline can
        // never be part of a multi-byte sequence.
        while (at <= text.size()) {
            ++lineNo;
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            if (!ValidUtf8(text.substr(at, end - at))) break;
            at = end + 1;
        }
        return fail("not UTF-8");
    }

    std::vector<tentry> entries;
    tentry cur;
    bool started = false;     // cur has a keyword
    bool nextFuzzy = false;   // a "#," line before the entry said fuzzy
    // Points into cur, so finish clears it when cur is handed over, and it is set again after
    // forms has been resized.
    std::string* target = nullptr;  // where a continuation string goes
    bool headerSeen = false;
    std::string header;

    // Closes the entry being read, if there is one. It runs at a comment, at the start of the next
    // entry and at the end of the text; when it returns false, fail has already written the
    // reason.
    auto finish = [&]() -> bool {
        if (!started) return true;
        if (!cur.hasId) return fail("an entry without msgid");
        if (cur.forms.empty()) return fail("msgid without msgstr");
        for (bool seen : cur.formSeen)
            if (!seen) return fail("msgstr[] forms must be numbered from 0 without gaps");
        entries.push_back(std::move(cur));
        // A moved-from entry has no dependable contents, so the flags and strings are reset before
        // the next entry uses them.
        cur = tentry{};
        started = false;
        target = nullptr;
        return true;
    };

    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t b = line.find_first_not_of(" \t");
        // A blank line is skipped without ending the entry; only a comment, a new entry or the end
        // of the text does that.
        if (b == std::string_view::npos) continue;
        line.remove_prefix(b);
        if (line[0] == '#') {
            // A comment ends the entry before it; "#~" keeps an obsolete one, unused.
            if (started && !finish()) return false;
            // The flag waits in nextFuzzy because the comment comes before its entry; the msgctxt
            // or msgid that opens the entry picks it up.
            if (line.size() > 1 && line[1] == ',' && line.find("fuzzy") != std::string_view::npos) nextFuzzy = true;
            continue;
        }
        std::string_view keyword;
        if (line[0] != '"') {
            size_t sp = line.find_first_of(" \t");
            if (sp == std::string_view::npos) return fail("a keyword without its string");
            keyword = line.substr(0, sp);
            line.remove_prefix(sp);
            // find_first_not_of gives npos when only blanks follow the keyword; min turns that
            // into the line's length, and the empty rest is refused just below.
            line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        }
        // The quoted string, with its escapes.
        if (line.empty() || line[0] != '"') return fail("a string must be in double quotes");
        std::string value;
        size_t i = 1;
        bool closed = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            // A backslash as the last character has nothing to escape. Leaving the loop with
            // closed still false reports it as a missing quote.
            if (++i >= line.size()) break;
            switch (line[i]) {
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case 'r': value += '\r'; break;
                case '"': value += '"'; break;
                case '\\': value += '\\'; break;
                default: return fail(std::string("unknown escape \\") + line[i]);
            }
        }
        if (!closed) return fail("a string without its closing quote");
        if (line.substr(i).find_first_not_of(" \t") != std::string_view::npos) return fail("text after the string");

        // A line that starts with its quote continues the last keyword's string. A header is
        // usually written so: msgstr "" and then one quoted line per field.
        if (keyword.empty()) {
            if (!target) return fail("a string that belongs to no keyword");
            *target += value;
            continue;
        }
        // Decides where an entry begins: at msgctxt, or at msgid unless that msgid completes an
        // entry opened by msgctxt. Entries may therefore follow each other without a blank line or
        // comment between them.
        if (keyword == "msgctxt" || (keyword == "msgid" && !(started && cur.hasContext && !cur.hasId))) {
            if (started && !finish()) return false;
            started = true;
            cur.line = lineNo;
            cur.fuzzy = nextFuzzy;
            nextFuzzy = false;
        }
        if (keyword == "msgctxt") {
            cur.hasContext = true;
            cur.context = value;
            target = &cur.context;
        } else if (keyword == "msgid") {
            if (cur.hasId) return fail("msgid twice in one entry");
            cur.hasId = true;
            cur.id = value;
            target = &cur.id;
        } else if (keyword == "msgid_plural") {
            if (!started || !cur.hasId || cur.hasPlural || !cur.forms.empty()) return fail("msgid_plural out of place");
            cur.hasPlural = true;
            cur.plural = value;
            target = &cur.plural;
        } else if (keyword.substr(0, 6) == "msgstr") {
            if (!started || !cur.hasId) return fail("msgstr without msgid");
            size_t form = 0;
            if (keyword == "msgstr") {
                if (cur.hasPlural) return fail("a plural text needs msgstr[0], msgstr[1] ...");
                if (!cur.forms.empty()) return fail("msgstr given twice");
            } else {
                if (!cur.hasPlural) return fail("msgstr[] without msgid_plural");
                std::string_view n = keyword.substr(6);
                if (n.size() < 3 || n.front() != '[' || n.back() != ']') return fail("a bad msgstr[] index");
                n = n.substr(1, n.size() - 2);
                // Exactly one digit is accepted, so a damaged index can make forms grow to ten at
                // most.
                if (n.empty() || n.size() > 1 || !std::isdigit(uint8_t(n[0]))) return fail("a bad msgstr[] index");
                form = size_t(n[0] - '0');
            }
            // Forms may come in any order. msgstr[2] first makes three slots with 0 and 1 unseen,
            // and finish refuses the entry if they are still unseen at its end.
            if (form >= cur.forms.size()) {
                cur.forms.resize(form + 1);
                cur.formSeen.resize(form + 1, false);
            }
            if (cur.formSeen[form]) return fail("msgstr given twice");
            cur.formSeen[form] = true;
            cur.forms[form] = value;
            target = &cur.forms[form];
        } else {
            return fail("unknown keyword " + std::string(keyword));
        }
    }
    // An error in the entry still open at the end is reported one line past the last.
    ++lineNo;
    if (!finish()) return false;

    // The header is looked for in a pass of its own, since the other entries can't be checked
    // before nplurals is known. It may stand anywhere and counts even when marked fuzzy. forms[0]
    // exists because finish refuses an entry without msgstr.
    for (tentry& e : entries) {
        if (!e.hasContext && e.id.empty()) {
            lineNo = e.line;
            if (headerSeen) return fail("a second header");
            headerSeen = true;
            header = e.forms[0];
        }
    }
    lineNo = 1;
    if (!headerSeen) return fail("no header (the entry with the empty msgid)");
    const std::string type = HeaderField(header, "Content-Type");
    std::string lowered = type;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lowered.find("charset=utf-8") == std::string::npos) return fail("the header must say charset=UTF-8");
    out.language = HeaderField(header, "Language");
    // The code takes "_" but no "-", the form Candidates turns a wanted code into before Match
    // compares the two.
    if (out.language.empty() || out.language.size() > 16 ||
        out.language.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_@") != std::string::npos)
        return fail("the header needs a Language: code such as de or pt_BR");
    std::string why;
    if (!ParsePluralForms(HeaderField(header, "Plural-Forms"), out, why)) return fail(why);

    for (tentry& e : entries) {
        if (!e.hasContext && e.id.empty()) continue;
        lineNo = e.line;
        std::string key = e.hasContext ? e.context + '\x04' + e.id : e.id;
        if (out.texts.count(key)) return fail("the msgid \"" + e.id.substr(0, 40) + "\" twice");
        // Tested before untranslated and fuzzy entries are dropped, so a wrong number of forms
        // refuses the file even in an entry that would not be used.
        if (e.hasPlural && int(e.forms.size()) != out.pluralCount)
            return fail("a plural text with " + std::to_string(e.forms.size()) + " forms where nplurals is " +
                        std::to_string(out.pluralCount));
        bool translated = std::any_of(e.forms.begin(), e.forms.end(), [](const std::string& f) { return !f.empty(); });
        if (e.fuzzy || !translated) continue;
        // A plural with a form left empty counts as untranslated, like msgfmt's.
        if (std::any_of(e.forms.begin(), e.forms.end(), [](const std::string& f) { return f.empty(); })) continue;
        out.texts.emplace(std::move(key), std::move(e.forms));
    }
    return true;
}

namespace {

// The catalogues are held by unique_ptr so that their addresses stay the same while the vector
// grows; current points at one of them. A null current means Czech.
struct tlanguages {
    std::vector<std::unique_ptr<tcatalogue>> catalogues;  // Czech first
    const tcatalogue* current = nullptr;
    std::string code = "cs";
};
tlanguages& Languages() {
    static tlanguages l;
    return l;
}

// Parses the built-in catalogue on first use and puts it at the front. Others rely on that place,
// so this must run before another catalogue is added: with a non-empty list it builds nothing and
// returns whatever is first.
const tcatalogue& Czech() {
    tlanguages& l = Languages();
    if (l.catalogues.empty()) {
        auto cs = std::make_unique<tcatalogue>();
        std::string why;
        // The built-in text is checked by the tests; should it ever be
        // damaged, the ids themselves are shown rather than nothing.
        if (!ParseCatalogue(BuiltInCzechCatalogue(), *cs, &why)) {
            std::fprintf(stderr, "hlidka: the built-in Czech texts are damaged: %s\n", why.c_str());
            // The failed parse has emptied the catalogue, its language too. Without the code,
            // Match would no longer find "cs".
            cs->language = "cs";
        }
        l.catalogues.push_back(std::move(cs));
    }
    return *l.catalogues.front();
}

const tcatalogue& Current() {
    const tcatalogue& cs = Czech();
    tlanguages& l = Languages();
    return l.current ? *l.current : cs;
}

const std::vector<std::string>* Find(const tcatalogue& c, std::string_view key) {
    auto it = c.texts.find(key);
    return it == c.texts.end() ? nullptr : &it->second;
}

// The game's name is the same in every language; a text may name it.
std::string WithName(std::string text) {
    // The search starts again from the beginning after each replacement; it ends because GameName
    // does not itself contain "{game}".
    for (size_t at; (at = text.find("{game}")) != std::string::npos;) text.replace(at, 6, GameName);
    return text;
}

// Tries the current catalogue, then Czech, then falls back to the English id. The English plural
// takes no part in the key, so one id can't have two different plurals.
std::string Lookup(const char* context, const char* id, const char* plural, int64_t n) {
    std::string key = context && *context ? std::string(context) + '\x04' + id : std::string(id);
    for (const tcatalogue* c : {&Current(), &Czech()}) {
        if (const std::vector<std::string>* forms = Find(*c, key)) {
            if (!plural) return WithName(forms->front());
            // The form is picked by the rule of the catalogue the text was found in: a text
            // borrowed from Czech needs the Czech rule, not the current language's.
            size_t f = size_t(PluralForm(*c, n));
            // A plural lookup may find a plain entry with a single form; any higher index then
            // takes that one.
            return WithName(f < forms->size() ? (*forms)[f] : forms->front());
        }
    }
    return WithName(plural && n != 1 ? plural : id);
}

// "de_AT.UTF-8@euro" -> "de_AT", then "de".
std::vector<std::string> Candidates(std::string code) {
    std::vector<std::string> out;
    size_t cut = code.find_first_of(".@");
    if (cut != std::string::npos) code.resize(cut);
    std::replace(code.begin(), code.end(), '-', '_');
    if (code.empty()) return out;
    // The full code goes first so that a regional catalogue wins over the general one.
    // "zh-Hant-TW" gives "zh_Hant_TW" and then "zh"; what lies between is not tried.
    out.push_back(code);
    size_t u = code.find('_');
    if (u != std::string::npos) out.push_back(code.substr(0, u));
    return out;
}

// Tries each candidate on all catalogues before the next, shorter one, ignoring case. It only
// shortens the wanted code: "de" does not find a catalogue "de_AT". The pointer is good until
// LoadCatalogues runs again.
const tcatalogue* Match(const std::string& wanted) {
    Czech();
    for (const std::string& code : Candidates(wanted))
        for (const auto& c : Languages().catalogues) {
            if (c->language.size() != code.size()) continue;
            if (std::equal(code.begin(), code.end(), c->language.begin(),
                           [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
                return c.get();
        }
    return nullptr;
}

}  // namespace

std::string Tr(const char* id) { return Lookup(nullptr, id, nullptr, 0); }
std::string Tr(const ttextid& text) { return Lookup(text.context, text.id, nullptr, 0); }
std::string TrC(const char* context, const char* id) { return Lookup(context, id, nullptr, 0); }
std::string TrN(const char* id, const char* plural, int64_t n) { return Lookup(nullptr, id, plural, n); }

// Goes through the text once and never looks inside what it put in, so a value such as a player's
// name may contain braces: "{a}" with a = "{b}" gives "{b}", even if b has a value too.
std::string Fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('{', at);
        if (open == std::string::npos) break;
        size_t close = text.find('}', open);
        // An opening brace that is never closed ends the search, and the rest is copied unchanged
        // after the loop.
        if (close == std::string::npos) break;
        std::string_view name(text.data() + open + 1, close - open - 1);
        const std::string* value = nullptr;
        for (const auto& v : values)
            if (v.first == name) value = &v.second;
        out.append(text, at, open - at);
        if (value) out += *value;
        else out.append(text, open, close - open + 1);
        at = close + 1;
    }
    out.append(text, at, std::string::npos);
    return out;
}

void LoadCatalogues(const std::string& folder, std::vector<std::string>* problems) {
    tlanguages& l = Languages();
    // Kept so that the choice can be made again at the end; if its catalogue is gone by then,
    // SetLanguage falls back to Czech.
    const std::string keep = l.code;
    l.catalogues.clear();
    // current pointed into the list just cleared, so it must be reset before anything looks up a
    // text. Pointers handed out by CatalogueOf end here as well.
    l.current = nullptr;
    Czech();
    // With an error code the iterator does not throw for a folder it can't open; there are then
    // simply no files, and nothing is added to problems.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (!folder.empty())
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().extension() == ".po") files.push_back(e.path());
    // The order of a directory listing is unspecified. Sorting settles which of two files for one
    // language is kept: the first by path.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        auto say = [&](const std::string& why) {
            if (problems) problems->push_back(path.string() + ": " + why);
        };
        if (!std::filesystem::is_regular_file(path, ec)) {
            say("not a regular file");
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // One byte more than the limit, so a file that is too large is still too large once read
        // and ParseCatalogue refuses it, without the whole file being loaded.
        std::string text(MaxCatalogueBytes + 1, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(size_t(in.gcount()));
        // Only bad() is tested, because a file shorter than the buffer sets the fail and
        // end-of-file flags in the normal course; gcount gave the true length.
        if (in.bad()) {
            say("cannot be read");
            continue;
        }
        auto c = std::make_unique<tcatalogue>();
        std::string why;
        if (!ParseCatalogue(text, *c, &why)) {
            say(why);
            continue;
        }
        // Czech is built in: a file of it would only shadow the real one.
        if (c->language == "cs") continue;
        // Match alone is not enough, as it also finds the general language: with "de" loaded, a
        // file for "de_AT" matches "de" but is no duplicate and is kept.
        if (Match(c->language) != nullptr && Match(c->language)->language == c->language) {
            say("a second catalogue for " + c->language);
            continue;
        }
        l.catalogues.push_back(std::move(c));
    }
    SetLanguage(keep);
}

std::vector<std::string> LanguagesAvailable() {
    Czech();
    std::vector<std::string> out;
    for (const auto& c : Languages().catalogues) out.push_back(c->language);
    return out;
}

const tcatalogue* CatalogueOf(const std::string& code) { return Match(code); }

bool SetLanguage(const std::string& code) {
    tlanguages& l = Languages();
    const tcatalogue* c = Match(code);
    l.current = c && c != &Czech() ? c : nullptr;
    // Stores the code of the catalogue found, not the one asked for: "de_AT" served by "de" is
    // remembered as "de".
    l.code = c ? c->language : "cs";
    return c != nullptr;
}

const std::string& CurrentLanguage() {
    Czech();
    return Languages().code;
}

std::string LanguageFromEnvironment(const char* (*getenv)(const char*)) {
    auto get = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    // The first of the three that is not empty decides alone. With LC_ALL=C and LANG=de_DE the
    // locale is "C", nothing is wanted, and the result is "cs".
    std::string locale = get("LC_ALL");
    if (locale.empty()) locale = get("LC_MESSAGES");
    if (locale.empty()) locale = get("LANG");
    std::vector<std::string> wanted;
    // gettext itself reads LANGUAGE only when a locale other than C is set.
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (!locale.empty() && base != "C" && base != "POSIX") {
        std::string list = get("LANGUAGE");
        size_t at = 0;
        while (at <= list.size() && !list.empty()) {
            size_t colon = list.find(':', at);
            if (colon == std::string::npos) colon = list.size();
            // Empty items are skipped: "pt::de" gives "pt" and "de".
            if (colon > at) wanted.push_back(list.substr(at, colon - at));
            at = colon + 1;
        }
        // The locale itself comes after LANGUAGE's list, so it counts only when no language of the
        // list has a catalogue.
        wanted.push_back(locale);
    }
    std::string found = FirstLanguageAvailable(wanted);
    return found.empty() ? "cs" : found;
}

std::string FirstLanguageAvailable(const std::vector<std::string>& codes) {
    for (const std::string& code : codes)
        if (const tcatalogue* c = Match(code)) return c->language;
    return {};
}

std::string TrIn(const std::string& language, const ttextid& text) {
    const std::string key = text.context ? std::string(text.context) + '\x04' + text.id : std::string(text.id);
    // Null when the language has no catalogue; the loop then goes straight to Czech. The language
    // in use is neither read nor changed.
    const tcatalogue* c = Match(language);
    for (const tcatalogue* from : {c, &Czech()})
        if (from)
            if (const std::vector<std::string>* forms = Find(*from, key)) return WithName(forms->front());
    return WithName(text.id);
}

std::vector<std::string> TextsInEveryLanguage(const ttextid& text) {
    std::vector<std::string> out;
    // Fills the list if nothing has used it yet; otherwise the loop below would find no catalogues
    // at all.
    Czech();
    const std::string key = text.context ? std::string(text.context) + '\x04' + text.id : std::string(text.id);
    for (const auto& c : Languages().catalogues) {
        const std::vector<std::string>* forms = Find(*c, key);
        // A catalogue without the text adds nothing; there is no fallback to Czech here, and equal
        // texts are listed once.
        std::string t = forms ? forms->front() : std::string();
        if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}
