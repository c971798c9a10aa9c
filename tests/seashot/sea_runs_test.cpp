// Whole shots through the real headless runner: one tap script per landing, the report read
// back as a player's outcome.
#include <gtest/gtest.h>

#include "support/headless_run.h"

using namespace tiltyard;

namespace {
nlohmann::json RunSea(const char* script, double seconds, const test::TempDataDir& dir) {
    return test::RunScene("SeaShot", std::filesystem::path(__FILE__).parent_path() / "data" / script, seconds, dir);
}
}  // namespace

TEST(SeaRuns, EachLandingEndsOnItsPanel) {
    struct Case {
        const char* script;
        bool win, lose, figureStays, shipsStopped;
        int fenceLoose;
    };
    const Case cases[] = {
        {"sea_win_shore.json", true, false, true, true, 1},
        {"sea_fence.json", true, false, true, true, 1},  // through the fence onto the sand
        {"sea_win_ship.json", true, false, true, true, 0},
        {"sea_lose_shark.json", false, true, false, false, 0},
        {"sea_lose_ship.json", false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        test::TempDataDir dir;
        const nlohmann::json report = RunSea(c.script, 10, dir);
        ASSERT_TRUE(report.contains("sea"));
        const nlohmann::json& sea = report["sea"];
        EXPECT_EQ(report["scene"]["name"], "SeaShot");
        EXPECT_EQ(sea["winPanel"], c.win);
        EXPECT_EQ(sea["losePanel"], c.lose);
        EXPECT_EQ(sea["figureActive"], c.figureStays);
        EXPECT_EQ(sea["stop"], c.shipsStopped);
        EXPECT_EQ(sea["fenceLoose"], c.fenceLoose);
        EXPECT_TRUE(sea["shot"]);
    }
}

TEST(SeaRuns, TheParachuteDropsTheFigureOntoAPassingDeck) {
    // A full shot would reach the shore; the parachute, opened over the last lane, lets the
    // figure down almost straight, and letting go drops it onto the ship coming under it.
    test::TempDataDir dir;
    const nlohmann::json sea = RunSea("sea_win_parachute.json", 11, dir)["sea"];
    EXPECT_TRUE(sea["paras"]);
    EXPECT_FALSE(sea["shot"]) << "let go";
    EXPECT_TRUE(sea["winPanel"]);
    EXPECT_FALSE(sea["losePanel"]);
    EXPECT_LT(sea["figure"][2].get<float>(), 36) << "well short of the shore";
    EXPECT_NEAR(sea["figure"][1].get<float>(), 1.15f, 0.1f) << "standing on a deck";
}

TEST(SeaRuns, TheShoreShotStandsOnTheSand) {
    test::TempDataDir dir;
    const nlohmann::json sea = RunSea("sea_win_shore.json", 10, dir)["sea"];
    EXPECT_GT(sea["figure"][2].get<float>(), 44) << "past the water's edge";
    EXPECT_NEAR(sea["figure"][1].get<float>(), 1, 0.01f) << "settled on the shore's surface";
}

TEST(SeaRuns, APanelWaitsThreeSecondsAfterTheLanding) {
    // The shark takes the swimmer at about 5 s; its panel is not up one second later.
    test::TempDataDir dir;
    const nlohmann::json early = RunSea("sea_lose_shark.json", 6, dir)["sea"];
    EXPECT_FALSE(early["figureActive"]);
    EXPECT_FALSE(early["losePanel"]);
}

TEST(SeaRuns, RestartReloadsTheSeaForANewShot) {
    test::TempDataDir dir;
    const nlohmann::json report = RunSea("sea_restart.json", 9.5, dir);
    EXPECT_EQ(report["scene"]["name"], "SeaShot");
    const nlohmann::json& sea = report["sea"];
    EXPECT_FALSE(sea["shot"]);
    EXPECT_FALSE(sea["losePanel"]);
    EXPECT_TRUE(sea["figureActive"]);
    EXPECT_GT(sea["progres"].get<float>(), 0) << "the gauge runs again";
}
