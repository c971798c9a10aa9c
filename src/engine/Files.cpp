#include "engine/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace tiltyard {
namespace {
std::string overrideDir;

std::string FromXdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v) return std::string(v) + "/tiltyard";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + fallback + "/tiltyard";
    return "./tiltyard-data";
}
}  // namespace

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

bool WriteTextFileAtomic(const std::string& path, std::string_view text, std::string* error) {
    const std::filesystem::path target(path);
    if (target.has_parent_path()) EnsureDirectory(target.parent_path().string());
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        if (error) *error = "cannot write " + temp;
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

void AppPaths::UseDataDir(const std::string& dir) { overrideDir = dir; }
void AppPaths::UseDefaults() { overrideDir.clear(); }
std::string AppPaths::ConfigDir() { return overrideDir.empty() ? FromXdg("XDG_CONFIG_HOME", ".config") : overrideDir; }
std::string AppPaths::DataDir() { return overrideDir.empty() ? FromXdg("XDG_DATA_HOME", ".local/share") : overrideDir; }

}  // namespace tiltyard
