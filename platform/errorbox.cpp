// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errorbox.h"

#include <cstdio>

#include "platform/window.h"

namespace {
std::function<void(const std::string&)> errorHandler;
}

void SetErrorHandler(std::function<void(const std::string&)> handler) { errorHandler = std::move(handler); }

void ShowError(const std::string& text) {
    // A handler replaces the standard error line as well as the box.
    if (errorHandler) {
        errorHandler(text);
        return;
    }
    // Printed first, so the text is out before the box can block.
    std::fprintf(stderr, "hlidka: %s\n", text.c_str());
    ShowMessageOverWindow("Vrávoravá hlídka", text);
}
