// The stored "Palette" choice reaches the arena's riders through the real launch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "content/Palette.h"
#include "engine/Settings.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

// One launch to try: `stored` goes into the settings before the session starts, `shown` is the
// palette the riders must then wear. They differ only for the unknown value, where 9 is stored and
// palette 0 is expected.
struct PaletteCase {
    const char* name;
    int stored;
    int shown;
};

// GoogleTest finds this through argument-dependent lookup and prints the case's name instead of
// its raw bytes, so it has to stay in the namespace of PaletteCase.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class PaletteRunTest : public testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteRunTest, TheArenaRidersWearTheStoredPalette) {
    const PaletteCase c = GetParam();
    test::TempDataDir data;
    // Written before Start, so that the launch itself has to carry the choice from the settings to
    // the riders.
    GameSettings().SetInt(content::palette::kPaletteSetting, c.stored);
    app::Options options;
    options.headless = true;
    options.scene = "2";
    options.dataDir = data.path.string();
    app::HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(options, error)) << error;
    session.Frame();
    const EnemysList* roster = EnemysList::Instance();
    ASSERT_NE(roster, nullptr);
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        const EnemyMain* rider = ref.Get();
        ASSERT_NE(rider, nullptr);
        // The colour depends on the rider's index as well as on the palette, so each rider has its
        // own expected value.
        EXPECT_EQ(rider->nameColor, content::palette::RiderColour(c.shown, rider->index)) << rider->index;
    }
    session.Finish();
}

// The lambda's names become test name endings, such as `/colourBlind`; GoogleTest wants them
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stored, PaletteRunTest,
                         testing::Values(PaletteCase{"standard", 0, 0}, PaletteCase{"colourBlind", 1, 1},
                                         PaletteCase{"unknownValue", 9, 0}),
                         [](const testing::TestParamInfo<PaletteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tiltyard
