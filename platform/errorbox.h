#pragma once
// The modal error box. Tests and the headless runner install a recorder
// instead, so nothing ever blocks on a box nobody can see.
#include <functional>
#include <stdexcept>
#include <string>

void ShowError(const std::string& text);  // text in Windows-1250
void SetErrorHandler(std::function<void(const std::string&)> handler);  // empty = the real box

// A data file the game cannot start without is missing or damaged. The
// message names the file; start-up shows it and ends cleanly.
struct DataFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The one wording for a data file that is there but wrong.
inline std::string DamagedFileText(const std::string& file, const std::string& why) {
    return file + ": damaged file (" + why + ")";
}
[[noreturn]] inline void ThrowDamagedFile(const std::string& file, const std::string& why) {
    throw DataFileError(DamagedFileText(file, why));
}
