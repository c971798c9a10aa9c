#pragma once
// Runs the real `tiltyard` program (or another one), as a user's shell would but with no shell
// between, and keeps its exit code and what it printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tiltyard::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` (a path) with `args`; `unset` names environment variables the child goes
// without (DISPLAY, say); `stdinFile` feeds standard input (empty: /dev/null).
inline ProgramRun RunCommand(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& unset = {}, const std::string& stdinFile = {}) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tiltyard-run-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    ProgramRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& name : unset) ::unsetenv(name.c_str());
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    std::filesystem::remove_all(dir);
    return run;
}

inline ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                             const std::string& stdinFile = {}) {
    return RunCommand(TILTYARD_PROGRAM, args, unset, stdinFile);
}

// For tests that keep their files in a folder of their own: the output is captured apart from it.
inline ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& /*folder*/) {
    return RunProgram(args);
}

// The same with standard output going to `stdoutFile` (a device such as /dev/full, say).
inline ProgramRun RunToFile(const std::vector<std::string>& args, const std::string& stdoutFile) {
    ProgramRun run;
    const std::string errPath = (std::filesystem::temp_directory_path() /
                                 ("tiltyard-run-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".err"))
                                    .string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(stdoutFile.c_str(), O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(TILTYARD_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TILTYARD_PROGRAM, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.err = ReadWhole(errPath);
    std::filesystem::remove(errPath);
    return run;
}

inline bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// The last line (after the program's log lines).
inline std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto cut = t.rfind('\n');
    return cut == std::string::npos ? t : t.substr(cut + 1);
}

}  // namespace tiltyard::test
