// scripts/make-sounds.py through the real program: the committed sounds are what the committed
// parameters make, so an edit of one without the other is caught.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/audio/SoundSheet.h"
#include "support/temp_data_dir.h"

namespace {
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
}  // namespace

TEST(SoundGenerator, RemakesTheCommittedSheetFromTheParameters) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs python3 and sox (scripts/install-deps.sh)";
    tiltyard::test::TempDataDir dir;
    const std::string source = TILTYARD_SOURCE_DIR;
    const std::string command = "python3 '" + source + "/scripts/make-sounds.py' --out '" + dir.path.string() + "' --wav-dir '" +
                                dir.File("cues") + "' >'" +
                                dir.File("make.log") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir.File("make.log"));

    for (const std::string sheet : {"sounds", "music"}) {
        const std::string index = Read(dir.File((sheet + ".json").c_str()));
        EXPECT_EQ(index, Read(source + "/resources/sounds/" + sheet + ".json")) << "run scripts/make-sounds.py and commit what it makes";
        // The encoder's bytes may differ between sox versions; what they decode to must hold the cues.
        tiltyard::app::SoundSheet made;
        std::string error;
        EXPECT_TRUE(tiltyard::app::LoadSoundSheet(index, Read(dir.File((sheet + ".ogg").c_str())), made, error)) << sheet << ": " << error;
        EXPECT_FALSE(made.cues.empty()) << sheet;
        for (const auto& cue : made.cues)
            EXPECT_TRUE(std::filesystem::exists(dir.path / "cues" / (cue.name + ".wav"))) << cue.name << " to listen to";
    }
}
