#pragma once
// Data files lie beside the executable; the runner and tests may point
// elsewhere. Own files (players.cfg, hsc.tab) stay in the working folder.
#include <cstddef>
#include <string>

// Folder of the data files, ending with '/'.
const std::string& DataDir();
void SetDataDir(const std::string& dir);
// DataDir() + relative name written with '/' separators.
std::string DataPath(const std::string& relative);

// Writes the whole content to a new file of a unique name beside `path`
// ("<path>.new-" and six letters), flushes it to disk and renames it over
// `path`, then flushes the folder: a crash, a power cut or a full disk never
// leaves a half-written file, and two games saving at once never mix theirs.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);
// Removes the temporary files of saves to `path` that a killed game left
// behind; one that a running game is writing is left alone. Returns how many.
int RemoveStaleTempFiles(const std::string& path);

// Reads refuse anything but a regular file no larger than the limit for its
// kind, so a huge file or a link to a device cannot exhaust the memory.
inline constexpr size_t MaxDataFileBytes = size_t(64) << 20;
enum class tReadStatus { ok, missing, notAFile, tooLarge, failed };
tReadStatus ReadFileLimited(const std::string& path, std::string& content, size_t maxBytes);
// Says why a read failed, for the message naming the file.
std::string ReadProblem(tReadStatus status, size_t maxBytes);
// Reads a whole file; false when it cannot be opened or read, or is refused.
bool ReadWholeFile(const std::string& path, std::string& content, size_t maxBytes = MaxDataFileBytes);
