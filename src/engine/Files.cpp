#include "engine/Files.h"

#include "engine/RunContext.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tiltyard {
namespace {
std::string overrideDir;
// Each run keeps its files in its own folder.
const bool overrideKept = (RunState::Keep(overrideDir), true);
constexpr const char* kTempInfix = ".tmp.";

std::string FromXdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v) return std::string(v) + "/tiltyard";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + fallback + "/tiltyard";
    return "./tiltyard-data";
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A stream or a device: it cannot be replaced by a rename, so it gets the text as it is.
bool WriteDirectly(const std::string& path, std::string_view text, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot write " + DisplayPath(path) + ": " + std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, text);
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        SetError(error, "cannot write " + DisplayPath(path) + ": " + std::strerror(written ? errno : saved));
        return false;
    }
    return true;
}

// The file a chain of symbolic links ends at (it may not exist yet).
std::string LinkTarget(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p.string();
}
}  // namespace

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

bool WriteTextFileAtomic(const std::string& requested, std::string_view text, std::string* error) {
    struct stat st {};
    const bool exists = ::stat(requested.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": it is a folder");
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return WriteDirectly(requested, text, error);
    if (exists && (st.st_mode & 0222) == 0) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": it is read-only");
        return false;
    }
    // A link stays a link: the file it points at gets the new text.
    const std::string path = LinkTarget(requested);
    const std::filesystem::path target(path);
    if (target.has_parent_path()) EnsureDirectory(target.parent_path().string());
    const std::string temp = path + kTempInfix + std::to_string(::getpid());
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // Errors name the file asked for, not the temporary beside it, and say why.
    if (fd < 0) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": " + std::strerror(errno));
        return false;
    }
    if (exists) ::fchmod(fd, mode);  // the replacement keeps the file's permissions, not the umask's
    int why = 0;
    const bool written = WriteAll(fd, text);
    if (!written) why = errno;
    const bool synced = ::fsync(fd) == 0;
    if (!synced && !why) why = errno;
    const bool closed = ::close(fd) == 0;
    if (!closed && !why) why = errno;
    if (!written || !synced || !closed) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": " + std::strerror(why));
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": " + std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetError(error, "it is a folder");
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

int RemoveLeftoverTemporaries(const std::string& requested) {
    const std::filesystem::path path(LinkTarget(requested));
    const std::string prefix = path.filename().string() + kTempInfix;
    std::error_code ec;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    int removed = 0;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t writer = static_cast<pid_t>(std::stol(digits));
        // A writer still running is mid-write; only the dead leave their temporaries behind.
        if (writer != ::getpid() && (::kill(writer, 0) == 0 || errno == EPERM)) continue;
        if (std::filesystem::remove(it->path(), ec)) ++removed;
    }
    return removed;
}

std::string MoveAside(const std::string& path, const std::string& infix) {
    const std::string stem = path + infix + std::to_string(std::time(nullptr));
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = n == 0 ? stem : stem + "-" + std::to_string(n);
        // link() never replaces an existing name, so two set-asides in one second both stay.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // No hard links here (another file system kind): a checked rename is the next best.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return {};
    }
    return {};
}

namespace {
// `path` below `folder`: the rest after the folder's separator, or none.
std::optional<std::string> Below(const std::string& path, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/')
        return std::nullopt;
    return path.substr(folder.size() + 1);
}
}  // namespace

std::string DisplayPath(const std::string& path) {
    for (const std::string& folder : {AppPaths::ConfigDir(), AppPaths::DataDir()})
        if (auto rest = Below(path, folder)) return *rest;
    if (const char* home = std::getenv("HOME"); home && *home)
        if (auto rest = Below(path, home)) return "~/" + *rest;
    return path;
}

void AppPaths::UseDataDir(const std::string& dir) { overrideDir = dir; }
void AppPaths::UseDefaults() { overrideDir.clear(); }
std::string AppPaths::ConfigDir() { return overrideDir.empty() ? FromXdg("XDG_CONFIG_HOME", ".config") : overrideDir; }
std::string AppPaths::DataDir() { return overrideDir.empty() ? FromXdg("XDG_DATA_HOME", ".local/share") : overrideDir; }

}  // namespace tiltyard
