#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tiltyard {

// Writes the whole file through a temporary and a rename, so a crash never leaves half a file.
bool WriteTextFileAtomic(const std::string& path, std::string_view text, std::string* error = nullptr);
std::optional<std::string> ReadTextFile(const std::string& path);
bool EnsureDirectory(const std::string& path);

// Where the game keeps its settings and its data. --data-dir moves both into one folder.
class AppPaths {
public:
    static void UseDataDir(const std::string& dir);
    static void UseDefaults();
    static std::string ConfigDir();
    static std::string DataDir();
};

}  // namespace tiltyard
