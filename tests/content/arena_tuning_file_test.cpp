// A designer's tuning file changes the arena it names and nothing else; a refused file changes
// nothing at all.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "content/ArenaScene.h"
#include "content/ArenaTuningFile.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using nlohmann::json;

TEST(ArenaTuningFile, TheTunedValuesShapeTheArena) {
    test::TempDataDir dir;
    const std::string file = dir.File("tuning.json");
    std::ofstream(file) << R"({"enemysCount": 3, "propCount": 12, "timer": 4, "botSpeed": 3.5, "botDistanceTargeting": 6,
                               "playerSpeed": 9, "enemyRespawnTimer": 0.5, "playerReviveTimer": 0.25, "killTimer": 4})";
    app::Options o;
    o.headless = true;
    o.scene = "2";
    o.seconds = 4.5;
    o.tuningFile = file;
    o.dataDir = dir.path.string();
    app::HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    const auto& riders = EnemysList::Instance()->enemyMainList;
    ASSERT_EQ(riders.size(), 4u);
    EXPECT_FLOAT_EQ(riders[0]->speed, 9);
    EXPECT_FLOAT_EQ(riders[1]->speed, 3.5f);
    EXPECT_FLOAT_EQ(riders[1]->distanceTargeting, 6);
    EXPECT_FLOAT_EQ(EnemysList::Instance()->enemyRespawnTimer, 0.5f);
    EXPECT_FLOAT_EQ(PlayerController::Instance()->playerReviveTimer, 0.25f);
    EXPECT_EQ(Scores::Instance()->destructObjectCount, 12);
    EXPECT_EQ(Scores::Instance()->scores.size(), 4u) << "one leaderboard row per rider";
    EXPECT_FLOAT_EQ(Scores::Instance()->killTimer, 4);
    for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();
    EXPECT_EQ(PlayerController::Instance()->gameState, PlayerController::GameState::Win) << "the four-second countdown ended it";
    session.Finish();
    content::ClearArenaTuning();
}

TEST(ArenaTuningFile, ARefusedFileKeepsTheValuesAcceptedBefore) {
    std::string error;
    ASSERT_TRUE(content::UseArenaTuning(json{{"propCount", 7}}, error)) << error;
    EXPECT_FALSE(content::UseArenaTuning(json{{"propCount", 8}, {"timer", 0}}, error));
    EXPECT_NE(error.find("'timer' is 0"), std::string::npos) << error;
    EXPECT_EQ(content::ArenaTuningValues(), json({{"propCount", 7}}));
    content::ArenaTuning tuning = content::ArenaDefaults();
    content::ApplyArenaTuning(tuning);
    EXPECT_EQ(tuning.propCount, 7);
    EXPECT_EQ(tuning.timer, content::ArenaDefaults().timer);
    content::ClearArenaTuning();
    EXPECT_TRUE(content::ArenaTuningValues().is_null());
}
