// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/names.h"

#include <algorithm>
#include <deque>

#include "platform/cp1250.h"
#include "ui/text.h"

namespace {

// Fits names and lists of names into a measured width. Each name gets an ordered list of shortened
// forms, and names that differ but read alike step along their lists until they read apart or the
// lists run out. Set-up slots prefer two lines and fall back on those forms only where two slots
// would look the same. Widths come from a callback, so the logic needs no canvas; one overload
// supplies the canvas measuring and keeps recent answers.
const std::string Ellipsis = "\u2026";
// Beyond this many letters more of a surname or of a name's end tells
// nobody anything new; it also bounds the work for a damaged roster's names.
constexpr size_t MaxPiece = 15;

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Names are measured in letters, not bytes.
size_t Letters(const std::string& s) { return CodePointCount(s); }
// Walks the bytes and counts a letter off whenever the next byte starts a new code point. In "Kř"
// letter 1 gives byte 1 and letter 2 gives byte 3; a count past the end gives the string's size.
size_t ByteOfLetter(const std::string& s, size_t letter) {
    size_t i = 0;
    for (; i < s.size() && letter > 0; ++i)
        if (StartsCodePoint(s, i + 1)) --letter;
    return i;
}
std::string FirstLetters(const std::string& s, size_t n) { return s.substr(0, ByteOfLetter(s, n)); }
// n must not exceed the letter count, as the subtraction is unsigned; ShortForms keeps it below.
std::string LastLetters(const std::string& s, size_t n) { return s.substr(ByteOfLetter(s, Letters(s) - n)); }
bool EndsWithEllipsis(const std::string& s) {
    return s.size() >= Ellipsis.size() && s.compare(s.size() - Ellipsis.size(), Ellipsis.size(), Ellipsis) == 0;
}

// Keeps the order of preference and drops repeats, since stepping on to an equal form would not
// help two names read apart.
void AddForm(std::vector<std::string>& forms, const std::string& form) {
    if (form.empty() || std::find(forms.begin(), forms.end(), form) != forms.end()) return;
    forms.push_back(form);
}

}  // namespace

std::vector<std::string> ShortForms(const std::string& name, int width, const ttextwidth& textWidth) {
    std::vector<std::string> forms;
    // A name that fits has this one form and cannot give way later; in a clash it is the other
    // name that has to move.
    if (textWidth(name) <= width) {
        forms.push_back(name);
        return forms;
    }
    const std::string trimmed = TrimRight(name);
    // The last space divides the name: "Jan Karel Novák" gives "Jan Karel" and "Novák". A name of
    // one word leaves both parts empty and goes straight to the plain cut.
    const size_t space = trimmed.find_last_of(' ');
    const std::string given = space == std::string::npos ? std::string() : TrimRight(trimmed.substr(0, space));
    const std::string surname = space == std::string::npos ? std::string() : trimmed.substr(space + 1);
    if (!given.empty() && !surname.empty()) {
        // "Bartoloměj K.", then "Bartol… Kř." and so on up to the whole surname.
        const size_t surnameLetters = Letters(surname);
        for (size_t letters = 1; letters <= std::min(surnameLetters, MaxPiece); ++letters) {
            const std::string tail = letters < surnameLetters ? FirstLetters(surname, letters) + "." : surname;
            const std::string whole = given + " " + tail;
            if (textWidth(whole) <= width) {
                AddForm(forms, whole);
                continue;
            }
            // Less than two letters of the given name says nothing; the
            // forms further on keep more of it.
            const std::string head = FitWithEllipsis(given, width - textWidth(" " + tail), textWidth);
            // The ellipsis counts as a letter here, so "Ba…" passes with three and "B…" ends the
            // loop. Longer surname pieces would leave even less room for the head.
            if (Letters(head) < 3) break;
            AddForm(forms, head + " " + tail);
        }
    }
    // For a name of one word this is the first choice; for others it comes after the forms that
    // show the surname.
    AddForm(forms, FitWithEllipsis(trimmed, width, textWidth));
    // A name that still reads like another keeps its end: "Kratoch…2".
    const size_t trimmedLetters = Letters(trimmed);
    for (size_t letters = 1; letters < std::min(trimmedLetters, MaxPiece); ++letters) {
        const std::string tail = LastLetters(trimmed, letters);
        // For "Kratochvil2" and one letter, the tail is "2" and the head is "Kratochvil" cut to
        // the width that the "2" leaves.
        const std::string head =
            FitWithEllipsis(FirstLetters(trimmed, trimmedLetters - letters), width - textWidth(tail), textWidth);
        // No letter of the head is left, and a longer tail only takes more room, so further rounds
        // are pointless.
        if (head.empty() || head == Ellipsis) break;
        if (!EndsWithEllipsis(head)) continue;  // the head is whole: that is the name, already tried
        AddForm(forms, head + tail);
    }
    return forms;
}

std::vector<std::string> DistinctShortNames(const std::vector<std::string>& names, int width,
                                            const ttextwidth& textWidth) {
    const size_t n = names.size();
    std::vector<std::vector<std::string>> forms(n);
    // Index into each name's forms. It only goes up, so a form once given up is not tried again.
    std::vector<size_t> chosen(n, 0);
    for (size_t i = 0; i < n; ++i) forms[i] = ShortForms(names[i], width, textWidth);
    // A name with no form at all shows as an empty string, which also keeps the index off an empty
    // list.
    auto shown = [&](size_t i) { return forms[i].empty() ? std::string() : forms[i][chosen[i]]; };
    // Names that read alike both move on to their next form until they read
    // apart or one has no further form; every round moves at least one name,
    // so this ends.
    for (;;) {
        // Clashes are gathered in full before any name moves, so both names of a pair step on
        // whatever their order in the list.
        std::vector<bool> clash(n, false);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (names[i] != names[j] && shown(i) == shown(j)) clash[i] = clash[j] = true;
        bool moved = false;
        for (size_t i = 0; i < n; ++i)
            if (clash[i] && chosen[i] + 1 < forms[i].size()) {
                ++chosen[i];
                moved = true;
            }
        // Also reached with clashes left over, when the names concerned have no further form.
        if (!moved) break;
    }
    std::vector<std::string> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = shown(i);
    return out;
}

std::vector<std::string> DistinctShortNames(const std::vector<std::string>& names, int size, int width) {
    TCanvas* c = TextCanvas ? TextCanvas : BackCanvas;
    // Nothing to measure with: the names come back uncut.
    if (!c) return names;
    // The request and its answer. Canvas, weight, size and width are part of the key because each
    // can change what fits.
    struct tanswer {
        TCanvas* canvas;
        bool bold;
        int size, width;
        std::vector<std::string> names, shown;
    };
    static std::deque<tanswer> kept;
    const bool bold = c->Font.Bold;
    // A hit returns before the font size is set, while a miss leaves it at `size`; a caller that
    // measures afterwards has to set the size itself.
    for (const tanswer& a : kept)
        if (a.canvas == c && a.bold == bold && a.size == size && a.width == width && a.names == names) return a.shown;
    c->Font.Size = size;
    std::vector<std::string> shown = DistinctShortNames(names, width, [c](const std::string& s) { return c->TextWidth(s); });
    // At most four answers stay. New ones enter at the front and the oldest leaves at the back; a
    // hit does not move its entry.
    if (kept.size() >= 4) kept.pop_back();
    kept.push_front({c, bold, size, width, names, shown});
    return shown;
}

tnamelines SlotNameLines(const std::string& name, int width, const ttextwidth& textWidth) {
    if (textWidth(name) <= width) return {name, {}};
    const std::string trimmed = TrimRight(name);
    const size_t space = trimmed.find_last_of(' ');
    // One line also when only spaces stand before the last word, since the upper line would be
    // empty.
    if (space == std::string::npos || TrimRight(trimmed.substr(0, space)).empty())
        return {FitWithEllipsis(trimmed, width, textWidth), {}};
    return {FitWithEllipsis(TrimRight(trimmed.substr(0, space)), width, textWidth),
            FitWithEllipsis(trimmed.substr(space + 1), width, textWidth)};
}

std::vector<tnamelines> DistinctSlotNames(const std::vector<std::string>& names, int width,
                                          const ttextwidth& textWidth) {
    const size_t n = names.size();
    std::vector<tnamelines> lines(n);
    for (size_t i = 0; i < n; ++i) lines[i] = SlotNameLines(names[i], width, textWidth);
    std::vector<bool> clash(n, false);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (names[i] != names[j] && lines[i] == lines[j]) clash[i] = clash[j] = true;
    // Without a clash the two-line forms stand, and the costlier search for distinct forms is not
    // run.
    if (std::find(clash.begin(), clash.end(), true) == clash.end()) return lines;
    // All names go in, not just the clashing ones, so that shortNames[i] belongs to names[i].
    const std::vector<std::string> shortNames = DistinctShortNames(names, width, textWidth);
    for (size_t i = 0; i < n; ++i)
        if (clash[i]) lines[i] = {shortNames[i], {}};
    return lines;
}

std::vector<std::string> WrapItems(const std::vector<std::string>& items, const std::string& separator, int width,
                                   const ttextwidth& textWidth, const std::string& before, const std::string& after,
                                   const std::string& indent) {
    std::vector<std::string> lines;
    std::string line = before;
    bool hasItem = false;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator goes with the item before it, the closing text with
        // the last item, so neither ever starts a line.
        const std::string piece = items[i] + (i + 1 == items.size() ? after : separator);
        // Measured without trailing spaces, as it would be stored, so the space of a ", " cannot
        // push an item off a line it fits. "Jana, " and "Petr." on too narrow a line become
        // "Jana," and "Petr.".
        if (hasItem && textWidth(TrimRight(line + piece)) > width) {
            lines.push_back(TrimRight(line));
            line = indent;
            hasItem = false;
        }
        if (!hasItem && textWidth(TrimRight(line + piece)) > width) {
            // True when `line` still holds just the text of `before`. If the item fits after the
            // indent, that text gets a line to itself and the item stays whole.
            const bool opening = line != indent && !TrimRight(line).empty();
            if (opening && textWidth(TrimRight(indent + piece)) <= width) {
                lines.push_back(TrimRight(line));
                line = indent + piece;
                hasItem = true;
                continue;
            }
            // Too wide for any line: it stands alone, cut.
            lines.push_back(FitWithEllipsis(TrimRight(line + piece), width, textWidth));
            line = indent;
            continue;
        }
        line += piece;
        hasItem = true;
    }
    // Without an open item, either the last one was cut and stored already, or there were no
    // items; in the latter case `before` and `after` still make one line.
    if (hasItem) lines.push_back(TrimRight(line));
    else if (lines.empty()) lines.push_back(TrimRight(before + after));
    return lines;
}

std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> names;
    size_t start = 0;
    // The part after the last plus is added before the loop ends, so an empty key gives one empty
    // name and "Jana+" gives "Jana" and an empty one.
    for (;;) {
        const size_t plus = key.find('+', start);
        names.push_back(key.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return names;
}
