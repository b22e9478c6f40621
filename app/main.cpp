// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cmdline.h"

// Hands the whole run to RunFromCommandLine, whose result becomes the exit code.
int main(int argc, char** argv) { return RunFromCommandLine(argc, argv, HLIDKA_VERSION, HLIDKA_SHARE_FROM_BIN); }
