#include "platform/errorbox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/cp1250.h"

namespace {
std::function<void(const std::string&)> errorHandler;
}

void SetErrorHandler(std::function<void(const std::string&)> handler) { errorHandler = std::move(handler); }

void ShowError(const std::string& text) {
    if (errorHandler) {
        errorHandler(text);
        return;
    }
    std::string utf8 = ToUtf8(text);
    std::fprintf(stderr, "hlidka: %s\n", utf8.c_str());
    // Shown over the full-screen picture (the window is its parent when one exists).
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vrávoravá hlídka", utf8.c_str(), SDL_GL_GetCurrentWindow());
}
