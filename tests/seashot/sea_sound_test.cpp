// What the sea game lets be heard, run by run through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_run.h"

using namespace tiltyard;

namespace {
// The script is named without its extension, because the name also becomes part of the test's
// name, where GoogleTest takes just letters, digits and underscores.
struct SeaRun {
    const char* script;
    std::vector<std::string> cues;  // in order, each once
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeaRun.
void PrintTo(const SeaRun& run, std::ostream* os) { *os << run.script; }

class SeaSound : public testing::TestWithParam<SeaRun> {};
}  // namespace

TEST_P(SeaSound, HearsTheShotAndItsEndOnce) {
    test::TempDataDir dir;
    const SeaRun& run = GetParam();
    const auto report = test::RunScene("SeaShot", std::filesystem::path(__FILE__).parent_path() / "data" / (std::string(run.script) + ".json"), 12, dir);
    ASSERT_TRUE(report.is_object());
    std::vector<std::string> heard;
    for (const auto& s : report["sounds"]) heard.push_back(s["cue"]);
    // Comparing whole lists makes a missing, repeated, additional or misplaced cue fail alike.
    EXPECT_EQ(heard, run.cues);
}

INSTANTIATE_TEST_SUITE_P(
    Landings, SeaSound,
    testing::Values(SeaRun{"sea_win_ship", {"cannon", "seawin"}},
                    SeaRun{"sea_win_parachute", {"cannon", "parachute", "seawin"}},
                    SeaRun{"sea_lose_shark", {"cannon", "splash", "shark", "sealose"}},
                    SeaRun{"sea_lose_ship", {"cannon", "splash", "shark", "sealose"}}),
    [](const testing::TestParamInfo<SeaRun>& info) { return std::string(info.param.script); });
