// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player reads in the message boxes when the game cannot start or
// must end: Czech, like everything else on the screen. The precise English
// line for a bug report goes to standard error beside each box. Texts are
// UTF-8, as the system's box takes them.
#include <string>

#include "platform/errorbox.h"
#include "platform/paths.h"

// The box for a data file the game cannot start without. `file` may be
// empty when the loader did not say which; `present` tells a damaged file
// from a missing one.
std::string DataFileBoxText(const std::string& file, bool present);
// The same for what a loader threw, looking whether the file is there.
std::string DataFileBoxText(const DataFileError& e);

// The box when no folder holds the data files, naming every place looked at.
std::string NoDataBoxText(const tdatasearch& data);

// The box for a failure nobody foresaw; the player's saved files stay as
// they were.
std::string UnexpectedFailureBoxText();
