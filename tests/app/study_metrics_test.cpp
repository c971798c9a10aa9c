// The design questions from a match's own events: the leader at each 10 s (a tie leads
// nobody), comebacks, lead changes and a knock-out's worth, on small hand-made matches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StudyMetrics.h"

using namespace tiltyard;
using nlohmann::json;

namespace {
json Match(double seconds, int winner, json smashes, json knockOuts) {
    json riders = json::array();
    for (int slot = 0; slot < 3; ++slot) riders.push_back({{"slot", slot}, {"score", 0}});
    return {{"seconds", seconds}, {"winner", {{"slot", winner}}}, {"riders", riders}, {"smashes", smashes}, {"knockOutLog", knockOuts}};
}

const json* LeaderAt(const json& metrics, int time) {
    for (const json& r : metrics["leaderWins"])
        if (r["time"] == time) return &r;
    return nullptr;
}
}  // namespace

TEST(StudyMetrics, TheLeaderComebacksAndLeadChangesComeFromTheEvents) {
    // Slot 0 smashes first, slot 1 knocks it out, slot 2 takes a big chest (slot 1 now trails by
    // 55), slot 1 knocks slot 2 out and wins: three changes of leader, one comeback.
    app::DesignTally tally;
    tally.Add(Match(30.02, 1, json::array({{1.0, 0, 5, "prop"}, {8.0, 2, 60, "chest"}}), json::array({{5.0, 1, 0, 5}, {25.0, 1, 2, 60}})));
    const json m = tally.Json();
    struct Case {
        int time;
        long matches, won;
    };
    for (const Case c : {Case{10, 1, 0}, Case{20, 1, 0}, Case{30, 1, 1}}) {
        const json* r = LeaderAt(m, c.time);
        ASSERT_NE(r, nullptr) << c.time;
        EXPECT_EQ((*r)["matches"], c.matches) << c.time;
        EXPECT_EQ((*r)["won"], c.won) << c.time;
    }
    EXPECT_EQ(m["comebacks"]["matches"], 1);
    EXPECT_DOUBLE_EQ(m["leadChangesPerMatch"].get<double>(), 3) << "0, then 1, 2 and 1 again: the first leader is no change";
    EXPECT_DOUBLE_EQ(m["knockOuts"]["meanPoints"].get<double>(), 32.5);
    EXPECT_DOUBLE_EQ(m["knockOuts"]["emptyShare"].get<double>(), 0);
    EXPECT_NEAR(m["knockOuts"]["perMinute"].get<double>(), 2 / (30.02 / 60), 1e-9);
    EXPECT_EQ(m["playerSlot"]["wins"], 0);
    EXPECT_DOUBLE_EQ(m["fairShare"].get<double>(), 1.0 / 3);
}

TEST(StudyMetrics, ATieLeadsNobodyAndAnEmptyKnockOutCounts) {
    app::DesignTally tally;
    // Slots 0 and 1 tie at 10 s; slot 0 then knocks out slot 2, who holds nothing.
    tally.Add(Match(20.0, 0, json::array({{1.0, 0, 3, "prop"}, {2.0, 1, 3, "prop"}, {15.0, 0, 1, "prop"}}), json::array({{12.0, 0, 2, 0}})));
    const json m = tally.Json();
    EXPECT_EQ(LeaderAt(m, 10), nullptr) << "no sole leader at 10 s";
    ASSERT_NE(LeaderAt(m, 20), nullptr);
    EXPECT_EQ((*LeaderAt(m, 20))["won"], 1);
    EXPECT_DOUBLE_EQ(m["knockOuts"]["emptyShare"].get<double>(), 1);
    EXPECT_EQ(m["comebacks"]["matches"], 0);
    EXPECT_NE(tally.Lines().find("The player's slot (0): 100.0 % of wins"), std::string::npos) << tally.Lines();
    EXPECT_NE(tally.Lines("Keep half").find("Mode \"Keep half\""), std::string::npos);
}

TEST(StudyMetrics, AShareTestAgreesWithTheNormalApproximation) {
    EXPECT_DOUBLE_EQ(app::ShareTestP(10, 100, 0.1), 1.0) << "exactly the fair share";
    EXPECT_NEAR(app::ShareTestP(20, 100, 0.1), 0.0015420, 1e-6) << "z = 9.5 / 3";
    EXPECT_DOUBLE_EQ(app::ShareTestP(0, 0, 0.1), 1.0);
}
