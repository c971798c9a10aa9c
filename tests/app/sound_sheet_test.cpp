// The packed sounds: every cue the game asks for is there, short, not clipping, the loops
// quieter than the effects; a sheet or index that cannot be read is refused with a reason, and
// the device then says so in one line and stays silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/audio/OpenAlDevice.h"
#include "app/audio/SoundSheet.h"
#include "content/GameContent.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioCues.h"

using namespace tiltyard;
using namespace tiltyard::app;

namespace {
// Every cue a behaviour, a button or a scene's loop asks for.
const char* const kGameCues[] = {
    "strike", "hit", "knockout", "smash", "chest", "speed", "tick", "fanfare", "revive", "wheel", "levelup",
    "streak", "button", "nameroll", "cannon", "parachute", "splash", "shark", "seawin", "sealose",
    "music_start", "music_match",
};

// The effects' sheet ("sounds") or the music loops' ("music").
SoundSheet PackedSheet(const std::string& name = "sounds") {
    Runtime runtime;
    content::InstallGame(runtime);
    SoundSheet sheet;
    std::string error;
    const auto index = Resources::Text(name + "_index");
    const auto vorbis = Resources::Text(name);
    EXPECT_TRUE(index && vorbis);
    if (index && vorbis) {
        EXPECT_TRUE(LoadSoundSheet(*index, *vorbis, sheet, error)) << error;
    }
    return sheet;
}

// The peak of the stored samples, before the cue's volume is applied. Samples are widened to int
// first, since -32768 has no positive counterpart in 16 bits; a sample of -16384 gives 0.5.
float Peak(const SoundSheet& sheet, const SoundSheet::Cue& cue) {
    int peak = 0;
    for (std::size_t i = cue.start; i < cue.start + cue.length; ++i) peak = std::max(peak, std::abs(int{sheet.samples[i]}));
    return static_cast<float>(peak) / 32768.0f;
}
}  // namespace

TEST(SoundSheet, HoldsEveryCueTheGameAsksFor) {
    const SoundSheet effects = PackedSheet();
    const SoundSheet music = PackedSheet("music");
    ASSERT_GT(effects.sampleRate, 0);
    ASSERT_GT(music.sampleRate, 0);
    float quietestEffect = 1, loudestLoop = 0;
    for (const char* name : kGameCues) {
        const bool isMusic = music.Find(name) != nullptr;
        const SoundSheet& sheet = isMusic ? music : effects;
        const SoundSheet::Cue* cue = sheet.Find(name);
        ASSERT_NE(cue, nullptr) << name;
        EXPECT_EQ(isMusic, cue->loop) << name << ": the loops, and only they, come with the music";
        const float seconds = static_cast<float>(cue->length) / static_cast<float>(sheet.sampleRate);
        const float peak = Peak(sheet, *cue);
        EXPECT_GT(peak, 0.3f) << name << " is heard";
        EXPECT_LT(peak, 0.99f) << name << " does not clip";
        if (cue->loop) {
            loudestLoop = std::max(loudestLoop, cue->volume);
            // Long enough not to be heard repeating within a match's minute, short enough to fetch.
            EXPECT_GE(seconds, 30) << name;
            EXPECT_LE(seconds, 60) << name;
        } else {
            quietestEffect = std::min(quietestEffect, cue->volume);
            EXPECT_LE(seconds, 1.6f) << name << " is short";
        }
    }
    EXPECT_LT(loudestLoop, quietestEffect) << "the music stays under the effects";
    // The start scene's loop and the match's are two tunes, not one.
    const SoundSheet::Cue& start = *music.Find("music_start");
    const SoundSheet::Cue& match = *music.Find("music_match");
    const std::size_t n = std::min(start.length, match.length);
    std::size_t same = 0;
    for (std::size_t i = 0; i < n; ++i) same += music.samples[start.start + i] == music.samples[match.start + i];
    EXPECT_LT(same, n / 10);
}

// The loops play for minutes: full enough a rate, never a gap of near silence (20 ms windows
// against the loop's own loudness), and two sections, so the loop's second half is no repeat of
// its first (the same chord opens both).
TEST(SoundSheet, TheMusicLoopsHaveNoDropOutsAndTwoSections) {
    const SoundSheet music = PackedSheet("music");
    EXPECT_GE(music.sampleRate, 22050);
    for (const char* name : {"music_start", "music_match"}) {
        SCOPED_TRACE(name);
        const SoundSheet::Cue* cue = music.Find(name);
        ASSERT_NE(cue, nullptr);
        const std::int16_t* at = music.samples.data() + cue->start;
        double all = 0;
        for (std::size_t i = 0; i < cue->length; ++i) all += double(at[i]) * at[i];
        const double loudness = std::sqrt(all / double(cue->length));
        const std::size_t window = static_cast<std::size_t>(music.sampleRate / 50);
        double quietest = 1e9;
        for (std::size_t from = 0; from + window <= cue->length; from += window) {
            double sum = 0;
            for (std::size_t i = from; i < from + window; ++i) sum += double(at[i]) * at[i];
            quietest = std::min(quietest, std::sqrt(sum / double(window)));
        }
        EXPECT_GT(quietest, 0.05 * loudness) << "a drop-out";
        // The first bar of each half, against each other.
        const std::size_t half = cue->length / 2, bar = static_cast<std::size_t>(music.sampleRate) * 4;
        ASSERT_GE(half, bar);
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < bar; ++i) {
            ab += double(at[i]) * at[half + i];
            aa += double(at[i]) * at[i];
            bb += double(at[half + i]) * at[half + i];
        }
        EXPECT_LT(ab / std::sqrt(aa * bb), 0.8) << "the second section repeats the first";
    }
}

struct BadSheet {
    const char* name;
    std::string index;
    std::string vorbis;  // empty: the packed one
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSheet. It prints the case's name in place of the raw bytes of the struct.
void PrintTo(const BadSheet& bad, std::ostream* os) { *os << bad.name; }

class SoundSheetRefuses : public testing::TestWithParam<BadSheet> {};

TEST_P(SoundSheetRefuses, WithAReason) {
    Runtime runtime;
    content::InstallGame(runtime);
    const BadSheet& bad = GetParam();
    // Copied into a string so that both branches have one type, whether the audio comes from the
    // resources or from the case.
    const std::string vorbis = bad.vorbis.empty() ? std::string(*Resources::Text("sounds")) : bad.vorbis;
    SoundSheet sheet;
    std::string error;
    EXPECT_FALSE(LoadSoundSheet(bad.index, vorbis, sheet, error));
    EXPECT_FALSE(error.empty());
    // A refusal must leave nothing half loaded, neither cues from an index that parsed nor samples
    // from audio that decoded.
    EXPECT_TRUE(sheet.cues.empty() && sheet.samples.empty());
}

// The first four cases pair a faulty index with the packed audio and the last pairs a well-formed
// index with bytes that are not Vorbis, so each has one half at fault. The names become test
// names, which GoogleTest wants unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSheetRefuses,
    testing::Values(BadSheet{"NotJson", "{cues", ""},
                    BadSheet{"NoCueList", R"({"sampleRate": 22050})", ""},
                    BadSheet{"CueBeyondTheSheet", R"({"cues": [{"name": "strike", "start": 0, "length": 999999999}]})", ""},
                    BadSheet{"CueOfTheWrongShape", R"({"cues": ["strike"]})", ""},
                    BadSheet{"NotVorbis", R"({"cues": []})", "RIFF....WAVEfmt "}),
    [](const testing::TestParamInfo<BadSheet>& info) { return std::string(info.param.name); });

TEST(SoundDevice, WithoutPackedSoundsItSaysSoOnceAndStaysSilent) {
    Runtime runtime;  // no game installed: nothing packed
    Resources::Install({});
    // The log is shared by the whole process, so earlier lines have to go before the count below
    // means anything.
    Log().Clear();
    Log().quiet = true;
    OpenAlDevice device;
    EXPECT_FALSE(device.Open());
    // A cue is waiting when the unopened device is updated: the update must neither play it nor
    // add a second line.
    Audio().Play2D("strike");
    device.Update(Audio());
    Log().quiet = false;
    EXPECT_FALSE(device.IsOpen());
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_NE(Log().Lines()[0].find("silently"), std::string::npos) << Log().Lines()[0];
}

TEST(SoundDevice, AnUnreadableSheetIsOneLineAndSilence) {
    Runtime runtime;
    content::InstallGame(runtime);
    // Only the audio is replaced; the index stays the packed one, so the reason logged has to be
    // about the audio.
    Resources::Override("sounds", "not a sound at all");
    Log().Clear();
    Log().quiet = true;
    OpenAlDevice device;
    EXPECT_FALSE(device.Open());
    device.Update(Audio());
    Log().quiet = false;
    // The override and the quiet flag are undone before the assertion, since a failing ASSERT
    // returns at once and would leave them set for later tests.
    Resources::ClearOverrides();
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_NE(Log().Lines()[0].find("Ogg Vorbis"), std::string::npos) << Log().Lines()[0];
}
