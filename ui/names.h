// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Players' names where room is short: shortened so that two players never
// read alike, broken into two lines in a set-up slot, and lists of names
// (tied places, sides, team keys) wrapped onto further lines rather than cut.
// Strings are UTF-8, as drawn (a roster name goes through ToUtf8 first);
// what is stored is never changed.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/text.h"

using ttextwidth = std::function<int(const std::string&)>;

// The ways `name` can be shown in `width`, the preferred first: the whole
// name when it fits; else, for a name of several words, the surname's
// initial (then more of it) after the given names cut to fit; then the head
// and a growing piece of the end ("Kratoch…2"); every form fits.
std::vector<std::string> ShortForms(const std::string& name, int width, const ttextwidth& textWidth);

// Each name as it fits in `width`: the first of its ShortForms, and further
// ones for names whose shown forms would read alike although the names
// differ. Names equal in full stay equal.
std::vector<std::string> DistinctShortNames(const std::vector<std::string>& names, int width,
                                            const ttextwidth& textWidth);
// The same measured at `size` points on TextCanvas (in its current weight);
// the last few answers are kept, since the panels ask on every frame.
std::vector<std::string> DistinctShortNames(const std::vector<std::string>& names, int size, int width);

// A name in a set-up slot, one line or two (the second may be empty): the
// whole name when it fits, else the given names over the surname, each cut
// to fit. `shortName` (its DistinctShortNames form) stands alone when the two
// lines would read like another player's.
using tnamelines = std::array<std::string, 2>;
tnamelines SlotNameLines(const std::string& name, int width, const ttextwidth& textWidth);
std::vector<tnamelines> DistinctSlotNames(const std::vector<std::string>& names, int width,
                                          const ttextwidth& textWidth);

// `items` joined by `separator` (its trailing spaces dropped at a line's
// end) in lines at most `width` wide, whole items to a line: `before` starts
// the first line and `after` ends the last, each kept with its item;
// continuation lines start with `indent`. An item too wide for any line has
// one of its own, cut with an ellipsis.
std::vector<std::string> WrapItems(const std::vector<std::string>& items, const std::string& separator, int width,
                                   const ttextwidth& textWidth, const std::string& before = {},
                                   const std::string& after = {}, const std::string& indent = {});

// A team key ("Jana+Petr") as its names.
std::vector<std::string> SplitKey(const std::string& key);
