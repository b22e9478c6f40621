// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errorbox.h"

#include <cstdio>

#include "platform/cp1250.h"
#include "platform/window.h"

namespace {
std::function<void(const std::string&)> errorHandler;
}

void SetErrorHandler(std::function<void(const std::string&)> handler) { errorHandler = std::move(handler); }

void ShowError(const std::string& text) {
    // With a handler installed, neither standard error nor the box is touched.
    if (errorHandler) {
        errorHandler(text);
        return;
    }
    std::string utf8 = ToUtf8(text);
    // Printed before the box is asked for, so standard error has the text first.
    std::fprintf(stderr, "hlidka: %s\n", utf8.c_str());
    ShowMessageOverWindow("Vrávoravá hlídka", utf8);
}
