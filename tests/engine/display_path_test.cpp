// The log and stderr name files without the player's home folder: a report handed on carries
// no user name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Files.h"

using namespace tiltyard;

TEST(DisplayPath, NamesFilesRelativeToTheDataFolderOrTheHomeFolder) {
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate what getenv returned; afterwards
    // the pointer is read just for whether it was set.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", "/home/ann", 1);
    // The data folder lies inside the home folder, so its files could be named either way and the
    // data-relative name must win. Prefixes count by whole folder names: tiltyardish and annabel
    // share the letters but not the folder.
    AppPaths::UseDataDir("/home/ann/games/tiltyard/");
    struct Case {
        const char* path;
        const char* shown;
    };
    for (const Case c : {Case{"/home/ann/games/tiltyard/settings.json", "settings.json"},
                         {"/home/ann/games/tiltyard/sub/x.json", "sub/x.json"},
                         {"/home/ann/games/tiltyardish/x.json", "~/games/tiltyardish/x.json"},
                         {"/home/ann/match.replay", "~/match.replay"},
                         {"/home/annabel/match.replay", "/home/annabel/match.replay"},
                         {"/tmp/match.replay", "/tmp/match.replay"},
                         {"relative/match.replay", "relative/match.replay"}}) {
        EXPECT_EQ(DisplayPath(c.path), c.shown) << c.path;
    }
    // The data folder and HOME belong to the whole process, so both are put back for later tests.
    AppPaths::UseDefaults();
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}
