// The pause in a real window under Xvfb: Escape from a script, and the recorded frame shows the
// panel over the frozen arena.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "render/Image.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
int Launch(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("tiltyard")};
    for (auto& a : args) argv.push_back(a.data());
    return app::Main(static_cast<int>(argv.size()), argv.data());
}

render::Image ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return render::DecodePng(bytes);
}

bool Gold(render::Image::Pixel p) { return p.r > 200 && p.g > 140 && p.b < 120; }
}  // namespace

TEST(PauseWindow, EscapeShowsThePanelOverTheArena) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDataDir dir;
    const std::string script = dir.File("pause.json"), shot = dir.File("pause.png");
    std::ofstream(script) << R"([{"t":0.5,"key":"escape","down":true},{"t":0.6,"key":"escape","down":false}])";
    ASSERT_EQ(Launch({"--scene", "2", "--screen", "540x960", "--seconds", "1", "--data-dir", dir.path.string(), "--input", script,
                      "--screenshot", shot}),
              0);
    const render::Image image = ReadPng(shot);
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    // The Resume button, 600 x 136 at reference (540, 1280): at half scale 120..420 across and
    // 286..354 from the top; its left end, clear of the label.
    EXPECT_TRUE(Gold(image.At(140, 320))) << "the gold Resume button is drawn";
    EXPECT_FALSE(Gold(image.At(140, 850))) << "and not everywhere";
}

TEST(PauseWindow, AClickOnThePauseButtonShowsThePanel) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDataDir dir;
    const std::string script = dir.File("click.json"), shot = dir.File("click.png"), report = dir.File("report.json");
    // The pause button keeps 80 x 216 reference pixels from the top right corner (its centre):
    // 40 x 108 window pixels at half scale; the script counts from the bottom left.
    std::ofstream(script) << R"([{"t":0.5,"pointer":"down","x":500,"y":852},{"t":0.6,"pointer":"up","x":500,"y":852}])";
    ASSERT_EQ(Launch({"--scene", "2", "--screen", "540x960", "--seconds", "1", "--data-dir", dir.path.string(), "--input", script,
                      "--screenshot", shot, "--report", report}),
              0);
    const render::Image image = ReadPng(shot);
    EXPECT_TRUE(Gold(image.At(140, 320))) << "the pause panel is up";
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(r["paused"], true);
    bool struck = false;
    for (const auto& cue : r["sounds"]) struck = struck || cue["cue"] == "strike";
    EXPECT_FALSE(struck) << "the tap on the button was no strike";
}
