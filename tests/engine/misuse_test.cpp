/*
 * Misuses the runtime and the physics layer table on purpose and follows the reports to the
 * installed handler, while each refused call leaves things as they were. The handler is shared by
 * the whole program, so the test puts the earlier one back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Misuse.h"
#include "engine/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

using namespace tiltyard;

TEST(Misuse, EveryReportGoesThroughTheInstalledHandlerAndTheCallerCarriesOn) {
    std::vector<std::string> seen;
    const MisuseHandler before = SetMisuseHandler([&](std::string_view m) { seen.emplace_back(m); });
    Runtime runtime;
    runtime.RegisterScene(0, "Empty", [](Scene&) {});
    ASSERT_TRUE(runtime.LoadSceneNow(0));
    // Cleared after the scene has loaded, so a line found later can come only from the calls
    // below.
    Log().Clear();

    EXPECT_FALSE(runtime.LoadScene(7));
    runtime.ActiveScene()->Physics().IgnoreLayerCollision(40, 1, true);
    EXPECT_FALSE(runtime.ActiveScene()->Physics().GetIgnoreLayerCollision(40, 1)) << "the table stays as it was";
    runtime.Frame(1.0f / 60);

    ASSERT_GE(seen.size(), 2u);
    EXPECT_NE(seen[0].find("no scene with build index 7"), std::string::npos);
    EXPECT_NE(seen[1].find("layer 40"), std::string::npos);
    EXPECT_TRUE(Log().Lines().empty()) << "a replaced handler decides what is logged";

#ifdef NDEBUG
    // A null handler brings back the default one.
    SetMisuseHandler(nullptr);
    ReportMisuse("a line for the default handler");
    ASSERT_FALSE(Log().Lines().empty());
    EXPECT_EQ(Log().Lines().back(), "a line for the default handler") << "release builds log and play on";
#endif
    SetMisuseHandler(before);
}
