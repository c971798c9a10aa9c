// Real output: the window plays a scripted strike through OpenAL Soft, whose wave-writer back
// end (chosen by a config file given in ALSOFT_CONF) records the mix to a .wav file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "support/temp_data_dir.h"

namespace {
struct Recording {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
    double Seconds() const { return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0; }
    // The loudest sample between two times, 0..1 of full scale.
    float Peak(double from, double to) const {
        const auto frame = [&](double t) { return std::clamp<std::size_t>(static_cast<std::size_t>(t * rate) * channels, 0, samples.size()); };
        int peak = 0;
        for (std::size_t i = frame(from); i < frame(to); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        return static_cast<float>(peak) / 32768.0f;
    }
    // The sound's energy over the whole recording (the sum of squares, in full scale units):
    // it is the same however the mixer's thread kept pace with the frames.
    double Energy() const {
        double sum = 0;
        for (const std::int16_t s : samples) sum += (s / 32768.0) * (s / 32768.0);
        return channels && rate ? sum / (channels * rate) : 0;
    }
};

std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// 16-bit PCM RIFF/WAVE, plain or extensible.
bool ReadWave(const std::string& path, Recording& out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string b = all.str();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        // A writer that never finished leaves the data chunk's size unset: read to the end.
        std::size_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "data" && (size == 0 || body + size > b.size())) size = b.size() - body;
        if (body + size > b.size()) return false;
        if (id == "fmt " && size >= 16) {
            out.channels = U16(b, body + 2);
            out.rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
        } else if (id == "data") {
            if (bits != 16) return false;
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), b.data() + body, out.samples.size() * 2);
            return out.channels > 0 && out.rate > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// One windowed run of the arena with the strike script, the mix recorded to out.wav; with
// `muteAt`, key M goes down at that time; without `strike`, the player stands still.
Recording RecordStrike(int sound, double muteAt = -1, bool strike = true) {
    tiltyard::test::TempDataDir dir;
    tiltyard::GameSettings().SetInt("Sound", sound);
    tiltyard::GameSettings().SetInt("Music", 0);  // only the effects are listened to
    tiltyard::GameSettings().SetString("PlayerName", "Ada");
    tiltyard::GameSettings().Close();

    const std::string wav = dir.File("out.wav");
    std::ofstream(dir.File("alsoft.conf")) << "drivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                                              "[wave]\nfile = " << wav << "\n";
    // With seed 1 the player rides at a bot from 1 s and lifts the finger in range at 2 s.
    std::ofstream(dir.File("strike.json")) << "[";
    if (strike)
        std::ofstream(dir.File("strike.json"), std::ios::app) << R"(
        {"t":1.0,"pointer":"down","x":540,"y":600},
        {"t":1.0,"joystick":[0.91,0.41]},
        {"t":2.0,"joystick":null},
        {"t":2.0,"pointer":"up","x":540,"y":600})";
    else
        std::ofstream(dir.File("strike.json"), std::ios::app) << R"({"t":0,"joystick":null})";
    if (muteAt >= 0)
        std::ofstream(dir.File("strike.json"), std::ios::app)
            << ",{\"t\":" << muteAt << ",\"key\":\"m\",\"down\":true},{\"t\":" << muteAt + 0.1 << ",\"key\":\"m\",\"down\":false}";
    std::ofstream(dir.File("strike.json"), std::ios::app) << "]";
    const std::string command = "ALSOFT_CONF=" + Quoted(dir.File("alsoft.conf")) + " " + Quoted(TILTYARD_PROGRAM) +
                                " --scene 2 --seed 1 --seconds 3.5 --screen 360x640 --input " + Quoted(dir.File("strike.json")) +
                                " --data-dir " + Quoted(dir.path.string()) + " >" + Quoted(dir.File("run.log")) + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    Recording recording;
    EXPECT_TRUE(ReadWave(wav, recording)) << "no readable recording at " << wav;
    return recording;
}
}  // namespace

TEST(SoundOutput, TheStrikeIsHeardInTheWindowAndNothingWithSoundOffOrMuted) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test suite runs under xvfb-run";

    const Recording on = RecordStrike(1);
    ASSERT_GT(on.Seconds(), 3.0) << "the recording runs as long as the match";
    // The player's own swing, hit and knock-out are the loudest moment of the run: near the
    // camera, and the upgrade wheel with them. Where in the recording they fall depends on how
    // the mixer's thread kept pace with the frames on a busy machine, so the strike is measured
    // against its own quiet baseline, the same match with the player standing still (the bots'
    // far-off noise alone), by the energy of each whole recording, which no timing moves.
    const Recording idle = RecordStrike(1, -1, false);
    ASSERT_GT(idle.Seconds(), 3.0);
    EXPECT_GT(on.Peak(0.3, on.Seconds()), 0.3f);
    EXPECT_GT(on.Energy(), 1.5 * idle.Energy()) << "the strike stands out of the bots' far-off noise";
    EXPECT_LT(on.Peak(0, on.Seconds()), 0.99f) << "no clipping";

    const Recording off = RecordStrike(0);
    ASSERT_GT(off.Seconds(), 3.0);
    // The writer's dither is all that is left: below -60 dB.
    EXPECT_LT(off.Peak(0, off.Seconds()), 0.001f) << "\"Sound\" off and \"Music\" off: nothing to hear";

    // Key M at 0.3 s of game time: from then on nothing, strike included (the recording runs
    // ahead of the frames, so 1.5 s of it is well past the key).
    const Recording muted = RecordStrike(1, 0.3);
    ASSERT_GT(muted.Seconds(), 3.0);
    EXPECT_LT(muted.Peak(1.5, muted.Seconds()), 0.001f) << "key M mutes";
}
