#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tiltyard {

// Writes the whole file through a temporary and a rename, so a crash never leaves half a file.
// What is not a regular file (a terminal, /dev/stdout, a FIFO, a device) is written directly
// instead of being replaced; a symbolic link is written through to its target; a read-only
// file is refused. A missing folder is not made. The folder is synced after the rename.
bool WriteTextFileAtomic(const std::string& path, std::string_view text, std::string* error = nullptr);
// The same for a file the game picks itself in its own folders (settings, records, the daily
// best): the folder is made when missing, and what is not a regular file is refused, not
// written into (a FIFO would hang the game).
bool WriteDataFileAtomic(const std::string& path, std::string_view text, std::string* error = nullptr);

// An advisory lock (flock) on `path + ".lock"` beside a file that two instances may read,
// change and write back; held while it lives. Not held when it could not be taken within
// `seconds` (or the lock file cannot be made).
class FileLock {
public:
    explicit FileLock(const std::string& path, double seconds = 10);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
// The whole content; none for a folder or a read error (`error` says which).
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);
bool EnsureDirectory(const std::string& path);
// Removes the temporaries a killed WriteTextFileAtomic of `path` left beside it (those whose
// writer is no longer running). Returns how many went.
int RemoveLeftoverTemporaries(const std::string& path);
// Moves `path` aside to `path + infix + N` with a name no other file has; the new name, or
// empty when it could not be moved.
std::string MoveAside(const std::string& path, const std::string& infix);

// How the log and stderr name a file: relative to the config or data folder when it lies in one
// (settings.json), "~/..." under the home folder, as given otherwise; so a report handed on
// does not carry the player's home path.
std::string DisplayPath(const std::string& path);

// Where the game keeps its settings and its data. --data-dir moves both into one folder.
class AppPaths {
public:
    static void UseDataDir(const std::string& dir);
    static void UseDefaults();
    static std::string ConfigDir();
    static std::string DataDir();
};

}  // namespace tiltyard
