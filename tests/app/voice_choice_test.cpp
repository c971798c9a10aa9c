// Which voice a new cue takes when all are busy.
#include <gtest/gtest.h>

#include <vector>

#include "app/audio/VoiceChoice.h"

using tiltyard::app::ChooseVoice;
using tiltyard::app::VoiceState;

namespace {
// The last field is the index in voices of the one to take, or -1 when the new cue gets none.
struct Case {
    const char* name;
    std::vector<VoiceState> voices;
    int priority;
    float loudness;
    int expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A larger start value means a later start, so the smallest is the oldest voice. A default
// VoiceState stands for a free one.
VoiceState Busy(int priority, float loudness, std::uint64_t started) { return {true, priority, loudness, started}; }

class VoiceChoice : public testing::TestWithParam<Case> {};
}  // namespace

TEST_P(VoiceChoice, PicksTheVoiceToUse) {
    const Case& c = GetParam();
    EXPECT_EQ(ChooseVoice(c.voices, c.priority, c.loudness), c.expected);
}

// Each tie falls through to the next rule: free, then lowest priority, then quietest, then oldest.
// In the second case the voice at index 1 goes although it is the loudest at 0.9, because its
// priority 1 is the lowest. A new cue of 0.3 cannot displace an equal one of 0.6, hence -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceChoice,
    testing::Values(
        Case{"AFreeVoiceFirst", {Busy(1, 0.1f, 1), VoiceState{}, Busy(1, 0.1f, 2)}, 1, 1, 1},
        Case{"TheLeastImportantGivesWay", {Busy(3, 0.1f, 1), Busy(1, 0.9f, 2), Busy(2, 0.1f, 3)}, 4, 1, 1},
        Case{"ThenTheQuietest", {Busy(2, 0.5f, 1), Busy(2, 0.2f, 2), Busy(2, 0.4f, 3)}, 2, 1, 1},
        Case{"ThenTheOldest", {Busy(2, 0.3f, 5), Busy(2, 0.3f, 2), Busy(2, 0.3f, 7)}, 2, 1, 1},
        Case{"NeverOneMoreImportant", {Busy(5, 0.1f, 1), Busy(4, 0.1f, 2)}, 3, 1, -1},
        Case{"NeverALouderEqual", {Busy(2, 0.8f, 1), Busy(2, 0.6f, 2)}, 2, 0.3f, -1},
        Case{"NoVoicesAtAll", {}, 5, 1, -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
