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
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tiltyard {
namespace {
std::string overrideDir;
// Each run keeps its files in its own folder.
const bool overrideKept = (RunState::Keep(overrideDir), true);
constexpr const char* kTempInfix = ".tmp.";

// An unset and an empty variable count the same. With HOME=/home/a and a fallback of .config the
// result is /home/a/.config/tiltyard; with neither variable it is relative to the working
// directory.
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
    // The hop limit ends a loop of links. A relative target counts from the folder of the link
    // itself, so a/b pointing to c gives a/c.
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

namespace {
// Makes the rename durable: without it a power cut can bring back the old file, or none.
void SyncFolder(const std::filesystem::path& file) {
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Holds off the stop signals while a temporary exists: a second Ctrl-C or SIGTERM then ends the
// program after the rename, not between the temporary and it (which would leave it behind).
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
        held_ = ::pthread_sigmask(SIG_BLOCK, &stops, &before_) == 0;
    }
    ~StopSignalsHeld() {
        if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_{};
    bool held_ = false;
};

bool WriteAtomic(const std::string& requested, std::string_view text, std::string* error, bool regularOnly) {
    struct stat st {};
    const bool exists = ::stat(requested.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": it is a folder");
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (!regularOnly) return WriteDirectly(requested, text, error);
        SetError(error, "cannot write " + DisplayPath(requested) + ": not a regular file");
        return false;
    }
    if (exists && (st.st_mode & 0222) == 0) {
        SetError(error, "cannot write " + DisplayPath(requested) + ": it is read-only");
        return false;
    }
    // A link stays a link: the file it points at gets the new text.
    const std::string path = LinkTarget(requested);
    const StopSignalsHeld held;  // a regular file: the write cannot block for long
    const std::string temp = path + kTempInfix + std::to_string(::getpid());
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    // A new name of our own: never a file or a link someone put there (a leftover of a dead
    // writer with our process id goes first).
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, mode);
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
    SyncFolder(path);
    return true;
}
}  // namespace

bool WriteTextFileAtomic(const std::string& requested, std::string_view text, std::string* error) {
    return WriteAtomic(requested, text, error, false);
}

bool WriteDataFileAtomic(const std::string& path, std::string_view text, std::string* error) {
    const std::filesystem::path target(LinkTarget(path));
    if (target.has_parent_path()) EnsureDirectory(target.parent_path().string());
    return WriteAtomic(path, text, error, true);
}

FileLock::FileLock(const std::string& path, double seconds) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Another instance holds it only for one read and one write; waiting longer means it hangs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    held_ = true;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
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

// A name counts only if the prefix is followed by one to nine digits, which fit a 32-bit pid: for
// save.txt, save.txt.tmp.123 qualifies and save.txt.tmp.12a does not. This process's own temporary
// is removed too, so call it before writing the same path, not during.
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

// With path s, infix .old. and time 100 the names tried are s.old.100, s.old.100-1 and so on up to
// -999. Only a taken name leads to the next try; another failure returns empty.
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
        // lstat() also sees a dangling link, which stat() would report as absent, so that name is
        // skipped too.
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
