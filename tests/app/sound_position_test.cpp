// Where a cue is heard: OpenAL Soft's wave writer records what the device mixes, so the
// stereo picture can be read back. The ears are the main camera, looking along +z.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/audio/OpenAlDevice.h"
#include "content/GameContent.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioCues.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
struct Stereo {
    double left = 0, right = 0;  // energy of each channel
};

// The last data chunk of a 16-bit stereo RIFF file, summed per channel.
Stereo Energy(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string b = all.str();
    Stereo e;
    const auto data = b.find("data");
    if (data == std::string::npos) return e;
    for (std::size_t at = data + 8; at + 4 <= b.size(); at += 4) {
        std::int16_t l, r;
        std::memcpy(&l, b.data() + at, 2);
        std::memcpy(&r, b.data() + at + 2, 2);
        e.left += double(l) * l;
        e.right += double(r) * r;
    }
    return e;
}

class SoundPosition : public testing::Test {
protected:
    void SetUp() override {
        conf = dir.File("alsoft.conf");
        std::ofstream(conf) << "drivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                               "[wave]\nfile = " << dir.File("out.wav") << "\n";
        // Read once, when the library first starts.
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        content::InstallGame(runtime);
    }
    // Plays one knock-out at `at` with the ears at the origin, facing +z, and records it.
    Stereo Hear(Vec3 at) {
        app::OpenAlDevice device;
        EXPECT_TRUE(device.Open());
        Audio().BeginFrame();
        Audio().listener = {};
        Audio().Play("knockout", at);
        device.Update(Audio());
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        device.Close();
        return Energy(dir.File("out.wav"));
    }

    test::TempDataDir dir;
    Runtime runtime;
    std::string conf;
};
}  // namespace

TEST_F(SoundPosition, ACueOnTheLeftIsHeardOnTheLeftAndAFarOneIsQuieter) {
    const Stereo left = Hear({-20, 0, 10});
    const Stereo right = Hear({20, 0, 10});
    const Stereo far = Hear({20, 0, 120});
    ASSERT_GT(left.left + left.right, 0) << "the knock-out is heard";
    EXPECT_GT(left.left, 2 * left.right) << "-x is the screen's left";
    EXPECT_GT(right.right, 2 * right.left);
    EXPECT_LT(far.left + far.right, 0.5 * (right.left + right.right)) << "100 units farther is quieter";
}
