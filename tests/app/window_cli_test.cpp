// The window front end on a machine without a display: one line that says what to do, exit 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace {

// Runs with DISPLAY and WAYLAND_DISPLAY unset, restoring them afterwards.
class NoDisplay {
public:
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // Presence is kept apart from the text because a variable set to nothing differs from
            // one not set.
            saved_.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
            unsetenv(name);
        }
    }
    // Being a destructor, this also runs when a failing ASSERT leaves the test early. A variable
    // that was absent stays absent.
    ~NoDisplay() {
        for (const Saved& s : saved_)
            if (s.present) setenv(s.name, s.value.c_str(), 1);
    }

private:
    struct Saved {
        const char* name;
        std::string value;
        bool present;
    };
    std::vector<Saved> saved_;
};

// Taking the arguments by value gives Main writable buffers that live until it returns.
int Launch(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("tiltyard")};
    for (auto& a : args) argv.push_back(a.data());
    return tiltyard::app::Main(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(WindowWithoutDisplay, SaysSoInOneLineAndSuggestsTheWayOut) {
    const std::vector<std::vector<std::string>> launches = {{}, {"--scene", "2"}, {"--scene", "2", "--seconds", "1", "--screenshot", "/tmp/never.png"}};
    for (const auto& args : launches) {
        // Made anew for each launch, so the environment is put back between them.
        NoDisplay none;
        testing::internal::CaptureStderr();
        const int code = Launch(args);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        ASSERT_FALSE(said.empty());
        // The first newline must also be the last character, which rules out both a second line
        // and a missing line end. The check for empty output above keeps size() - 1 from wrapping
        // round.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_NE(said.find("xvfb-run"), std::string::npos) << said;
        EXPECT_NE(said.find("--headless"), std::string::npos) << said;
    }
}
