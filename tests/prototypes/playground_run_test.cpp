// A scripted tour of the playground through the real headless runner: walk into the wall and
// along it, jump, go through the cameras with Tab, fly the two-sided camera over and back,
// swing the follow camera with Q.
#include <gtest/gtest.h>

#include <cmath>

#include "support/headless_run.h"

using namespace tiltyard;

namespace {
int Logged(const nlohmann::json& report, const char* line) {
    int n = 0;
    for (const auto& l : report["log"]) n += l == line;
    return n;
}
}  // namespace

TEST(PlaygroundRun, TheTourEndsBackOnTheFollowCamera) {
    test::TempDataDir dir;
    const nlohmann::json report =
        test::RunScene("Playground", std::filesystem::path(__FILE__).parent_path() / "data" / "playground_tour.json", 13, dir);
    ASSERT_TRUE(report.contains("playground"));
    const nlohmann::json& p = report["playground"];
    EXPECT_EQ(report["scene"]["index"], 4);
    EXPECT_EQ(p["view"], "follow (F, Q, E)");

    // Right walks toward -x until the wall's face (x -3.6) stops the capsule; up then slides it
    // along the wall toward -z; the default jump never leaves the ground.
    const auto& hero = p["character"];
    EXPECT_NEAR(hero[0].get<float>(), -3.6f + 0.45f, 0.05f);
    EXPECT_NEAR(hero[2].get<float>(), -4, 0.2f);
    EXPECT_NEAR(hero[1].get<float>(), 0, 0.05f);

    ASSERT_EQ(p["cameras"].size(), 5u);
    int shown = 0;
    for (const auto& c : p["cameras"]) {
        shown += c["shown"].get<bool>();
        if (c["name"] == "FollowCamera") {
            // Q swung the offset 45 degrees about the hero; the camera glides after it.
            const float dx = c["position"][0].get<float>() - hero[0].get<float>();
            const float dz = c["position"][2].get<float>() - hero[2].get<float>();
            EXPECT_NEAR(std::atan2(dx, -dz) * 180 / 3.14159265f, 45, 5);
        }
        if (c["name"] == "DroneCamera") {
            EXPECT_NEAR(c["position"][2].get<float>(), -12 + 8 * 13, 0.1f);
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Logged(report, "Switch Camera Side Ends"), 2) << "over to the far side and back";
    EXPECT_GE(Logged(report, "Respawn"), 3) << "the strip keeps ahead of the drone";
    for (const auto& z : p["tiles"]) EXPECT_GT(z.get<float>(), -12 + 8 * 13 - 28 - 23);
    EXPECT_EQ(p["fps"], "60");

    const auto& mount = p["wanderer"];
    EXPECT_GE(mount[0].get<float>(), 4.5f);
    EXPECT_LE(mount[0].get<float>(), 11.5f);
    EXPECT_GE(mount[2].get<float>(), 10.5f);
    EXPECT_LE(mount[2].get<float>(), 17.5f);
}
