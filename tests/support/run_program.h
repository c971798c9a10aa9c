#pragma once
// Runs the real `tiltyard` program (no shell between), with what it printed and its exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tiltyard::test {

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` (a path) with `args`; `folder` holds the captured output and must exist.
inline ProgramRun RunCommand(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder) {
    const std::string out = (folder / "program.out").string(), err = (folder / "program.err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
}

inline ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    return RunCommand(TILTYARD_PROGRAM, args, folder);
}

// One line on stderr (after the program's log lines, which start with no "tiltyard").
inline std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto cut = t.rfind('\n');
    return cut == std::string::npos ? t : t.substr(cut + 1);
}

}  // namespace tiltyard::test
