// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal error box. Tests and the headless runner install a recorder
// instead, so nothing ever blocks on a box nobody can see.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

void ShowError(const std::string& text);  // text in UTF-8
void SetErrorHandler(std::function<void(const std::string&)> handler);  // empty = the real box

// A data file the game cannot start without is missing or damaged. The
// message, in English for standard error, names the file; `file` keeps it
// apart for the player's box. Start-up shows both and ends cleanly.
struct DataFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
    DataFileError(std::string file, const std::string& message)
        : std::runtime_error(message), file(std::move(file)) {}
    std::string file;  // empty when the thrower did not say
};
// The one wording for a data file that is there but wrong.
inline std::string DamagedFileText(const std::string& file, const std::string& why) {
    return file + ": damaged file (" + why + ")";
}
[[noreturn]] inline void ThrowDamagedFile(const std::string& file, const std::string& why) {
    throw DataFileError(file, DamagedFileText(file, why));
}
