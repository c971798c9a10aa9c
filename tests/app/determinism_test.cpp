// The same seed and the same input script give the same match, to the byte: twice in one
// process (nothing carries over from one run to the next) and in two separate processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "engine/Files.h"

namespace {
namespace fs = std::filesystem;

// Built from the path this source was compiled under, so the script is found without depending on
// a data folder beside the test binary.
const fs::path kScript = fs::path(__FILE__).parent_path() / "data" / "arena_match.json";

// Binary mode keeps every byte as written. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Runs {
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("tiltyard-determinism-" + std::to_string(::getpid()));
    // Initialised from root, so root must stay declared above it.
    fs::path data = root / "data";
    Runs() { fs::create_directories(root); }
    ~Runs() {
        // The runs were given a data folder under root, so the default paths come back before that
        // folder is deleted.
        tiltyard::AppPaths::UseDefaults();
        fs::remove_all(root);
    }
    // A first launch every time: the data folder starts empty.
    void FreshData() {
        fs::remove_all(data);
        fs::create_directories(data);
    }

    std::string InProcess(const char* name) {
        FreshData();
        tiltyard::app::Options o;
        o.headless = true;
        o.scene = "2";
        o.seed = 4;
        o.seconds = 70;
        o.inputFile = kScript.string();
        o.dataDir = data.string();
        o.reportObjects = true;
        o.reportFile = (root / name).string();
        EXPECT_EQ(tiltyard::app::RunHeadless(o), 0);
        return ReadAll(root / name);
    }

    std::string OwnProcess(const char* name) {
        FreshData();
        // These flags must match the options in InProcess, or the last comparison of the test sets
        // two different matches side by side. The single quotes keep paths with spaces whole.
        const std::string command = std::string("'") + TILTYARD_BINARY + "' --headless --scene 2 --seed 4 --seconds 70 --input '" +
                                    kScript.string() + "' --data-dir '" + data.string() + "' --report-objects --report '" +
                                    (root / name).string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadAll(root / name);
    }
};
}  // namespace

TEST(Determinism, TheSameSeedAndScriptGiveAByteIdenticalReport) {
    Runs runs;
    const std::string first = runs.InProcess("first.json");
    // Two missing reports would compare equal as empty strings, so the first must have real
    // content before anything is compared with it.
    ASSERT_GT(first.size(), 1000u);
    EXPECT_NE(first.find("\"knockOuts\""), std::string::npos) << "a match was played";
    EXPECT_EQ(runs.InProcess("second.json"), first) << "twice in one process";

    const std::string own = runs.OwnProcess("own-1.json");
    EXPECT_EQ(runs.OwnProcess("own-2.json"), own) << "in two processes";
    EXPECT_EQ(own, first) << "a process of its own plays the same match as a run inside the test program";
}
