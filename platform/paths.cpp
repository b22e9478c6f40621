#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
std::string dataDir;
bool dataDirSet = false;

std::string ExeFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}
}

const std::string& DataDir() {
    if (!dataDirSet) {
        dataDir = ExeFolder();
        dataDirSet = true;
    }
    return dataDir;
}

void SetDataDir(const std::string& dir) {
    dataDir = dir;
    if (dataDir.empty()) dataDir = "./";
    if (dataDir.back() != '/') dataDir += '/';
    dataDirSet = true;
}

std::string DataPath(const std::string& relative) { return DataDir() + relative; }

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    std::string tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (error) *error = tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    int err = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        if (error) *error = tmp + ": " + std::strerror(err ? err : EIO);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    content = ss.str();
    return true;
}
