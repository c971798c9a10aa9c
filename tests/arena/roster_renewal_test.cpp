// A knocked-out rider's replacement is the objects of a rider gone earlier, renewed: a match
// makes no scene objects for its riders once it has started.
#include <gtest/gtest.h>

#include <vector>

#include "app/HeadlessRunner.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "engine/Scene.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

TEST(RosterRenewal, AMatchReplacesItsRidersWithoutMakingSceneObjects) {
    test::TempDataDir dir;
    app::Options o;
    o.headless = true;
    o.scene = "2";
    // A fixed seed, so that the match does not draw a different one on each run.
    o.seed = 3;
    o.seconds = 40;
    o.botsOnly = true;
    o.dataDir = dir.path.string();
    app::HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    EnemysList& roster = *EnemysList::Instance();
    Scene& scene = roster.GetScene();

    int replacements = 0;
    std::size_t madeInReplacements = 0;
    for (long f = 0; f < session.FramesToRun(); ++f) {
        // A copy, because Frame changes the roster in place. The object count is taken at the same
        // moment.
        const std::vector<Ref<EnemyMain>> before = roster.enemyMainList;
        const std::size_t made = scene.ObjectsMade();
        session.Frame();
        // Objects made in frames without a replacement are left out of the sum.
        if (roster.enemyMainList == before) continue;
        for (std::size_t slot = 0; slot < before.size(); ++slot) {
            if (roster.enemyMainList[slot] == before[slot]) continue;
            ++replacements;
            // The old Ref must test false even though the replacement may reuse the same scene
            // objects.
            EXPECT_FALSE(before[slot]) << "the rider replaced in slot " << slot << " reads as gone";
            ASSERT_TRUE(roster.enemyMainList[slot]);
            EXPECT_EQ(roster.enemyMainList[slot]->index, static_cast<int>(slot));
        }
        madeInReplacements += scene.ObjectsMade() - made;
    }
    session.Finish();
    // Without enough replacements, the zero checked next would prove nothing.
    EXPECT_GT(replacements, 10) << "a 40-second match knocks riders out";
    EXPECT_EQ(madeInReplacements, 0u);
}
