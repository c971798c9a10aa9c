#pragma once
// One run of the real `tiltyard --headless` loop on a scene with an input script from a test's
// data folder; the report comes back parsed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "support/temp_data_dir.h"

namespace tiltyard::test {

inline nlohmann::json RunScene(const std::string& scene, const std::filesystem::path& script, double seconds,
                               const TempDataDir& dir) {
    app::Options options;
    options.headless = true;
    options.scene = scene;
    options.seconds = seconds;
    options.inputFile = script.string();
    options.dataDir = dir.path.string();
    options.reportFile = dir.File("report.json");
    EXPECT_EQ(app::RunHeadless(options), 0);
    std::ifstream in(options.reportFile);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace tiltyard::test
