#pragma once
// Data files lie beside the executable; the runner and tests may point
// elsewhere. Own files (players.cfg, hsc.tab) stay in the working folder.
#include <string>

// Folder of the data files, ending with '/'.
const std::string& DataDir();
void SetDataDir(const std::string& dir);
// DataDir() + relative name written with '/' separators.
std::string DataPath(const std::string& relative);

// Writes the whole content to a new file beside `path` and renames it over
// `path`, so a crash or a full disk never leaves a half-written file.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);
