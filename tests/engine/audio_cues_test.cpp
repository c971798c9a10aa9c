// The cue requests behaviours make: what a frame hands the device, what the log keeps, where
// the ears are and which loop plays under which scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Quat.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "engine/audio/MusicLoop.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Button.h"

using namespace tiltyard;

namespace {
// A behaviour that asks for one cue every frame.
class Chirper : public Cloneable<Chirper, Behaviour> {
public:
    // Passing a position is what makes the cue a positioned one, unlike Play2D.
    void Update() override { Audio().Play("chirp", GetTransform().Position()); }
};
}  // namespace

TEST(AudioCues, AFrameHandsOverOnlyItsOwnCuesAndTheLogKeepsThemAll) {
    Runtime runtime;
    runtime.RegisterScene(0, "Chirp", [](Scene& s) {
        SceneObject& o = s.CreateObject("bird");
        o.transform().SetLocalPosition({3, 1, -2});
        o.AddComponent<Chirper>();
    });
    runtime.LoadSceneNow(0);
    for (int f = 0; f < 3; ++f) {
        runtime.Frame(1.0f / 60);
        // Still one on the third frame: requests from earlier frames are dropped from the pending
        // list, though the log keeps them.
        ASSERT_EQ(Audio().Pending().size(), 1u) << "frame " << f;
        EXPECT_EQ(Audio().Pending()[0].name, "chirp");
        EXPECT_TRUE(Audio().Pending()[0].positioned);
    }
    const auto& log = Audio().Records();
    ASSERT_EQ(log.size(), 3u);
    // Records carry the game clock at the frame that asked, so the first reads 1/60 and the third
    // 3/60.
    EXPECT_NEAR(log[0].time, 1.0 / 60, 1e-6);
    EXPECT_NEAR(log[2].time, 3.0 / 60, 1e-6);
    EXPECT_FLOAT_EQ(log[1].position.x, 3);
    EXPECT_FLOAT_EQ(log[1].position.z, -2);
}

TEST(AudioCues, ANewRuntimeStartsWithAnEmptyLog) {
    {
        Runtime first;
        // The inner scope destroys this runtime, but the cue store is reached through a global and
        // could carry the request over. The next runtime must begin with none.
        Audio().Play2D("left over");
    }
    Runtime second;
    EXPECT_TRUE(Audio().Records().empty());
    EXPECT_TRUE(Audio().Pending().empty());
}

TEST(AudioCues, AFloodOfCuesInOneFrameIsCutWithOneLineAndTheLogStopsAtItsCapacity) {
    Runtime runtime;
    Log().Clear();
    // Quiet mode does not stop lines from being recorded, which is why they can still be counted
    // below.
    Log().quiet = true;
    // No frame runs during the loop, so all the requests fall into one frame and exceed both the
    // per-frame limit and the log's capacity.
    for (std::size_t i = 0; i < AudioCues::kLogCapacity + 10; ++i) Audio().Play2D("tick");
    Log().quiet = false;
    EXPECT_EQ(Audio().Pending().size(), AudioCues::kRequestsPerFrame);
    EXPECT_EQ(Audio().Records().size(), AudioCues::kLogCapacity);
    // Each limit reports once when it is first passed, not once per dropped cue, so a flood cannot
    // fill the log with warnings.
    EXPECT_EQ(Log().Lines().size(), 2u) << "one line for the frame's overflow, one for the full log";
}

TEST(AudioCues, TheListenerFollowsTheMainCamera) {
    Runtime runtime;
    runtime.RegisterScene(0, "View", [](Scene& s) {
        SceneObject& camera = s.CreateObject("Main Camera");
        camera.AddComponent<Camera>();
        camera.transform().SetLocalPosition({1, 20, -14});
        camera.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Up(), 90));
    });
    runtime.LoadSceneNow(0);
    // The listener is moved by running a frame.
    runtime.Frame(1.0f / 60);
    const Listener& ears = Audio().listener;
    EXPECT_FLOAT_EQ(ears.position.y, 20);
    EXPECT_NEAR(ears.forward.x, 1, 1e-5) << "turned a quarter to the right, it faces +x";
    EXPECT_NEAR(ears.forward.z, 0, 1e-5);
    EXPECT_NEAR(ears.up.y, 1, 1e-5);
}

TEST(AudioCues, EachSceneHasItsOwnLoopAndASceneWithoutOneIsQuiet) {
    Runtime runtime;
    auto withLoop = [](const char* loop) {
        // The name is set after the component is added, yet the loop starts with it, because
        // components come alive once the builder has returned. The captured pointer stays valid
        // since callers pass string literals.
        return [loop](Scene& s) { s.CreateObject("Music").AddComponent<MusicLoop>().loop = loop; };
    };
    runtime.RegisterScene(0, "Menu", withLoop("music_start"));
    runtime.RegisterScene(1, "Match", withLoop("music_match"));
    runtime.RegisterScene(2, "Sea", [](Scene& s) { s.CreateObject("Nothing"); });
    runtime.LoadSceneNow(0);
    // Loading at once needs no frame. The LoadScene calls below take effect in the next one, hence
    // a frame after each.
    EXPECT_EQ(Audio().Music(), "music_start");
    runtime.LoadScene(1);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(Audio().Music(), "music_match");
    runtime.LoadScene(2);
    runtime.Frame(1.0f / 60);
    // This scene has no loop holder, so the previous loop must end along with its scene instead of
    // playing on.
    EXPECT_EQ(Audio().Music(), "");

    runtime.LoadScene(1);
    runtime.Frame(1.0f / 60);
    // Hiding the holder acts within the call; no frame runs before the check.
    runtime.ActiveScene()->Find("Music")->SetActive(false);
    EXPECT_EQ(Audio().Music(), "") << "a hidden loop holder stops its loop";
}

TEST(AudioCues, AButtonPressIsHeardUnlessTheButtonIsSilent) {
    Runtime runtime;
    runtime.RegisterScene(0, "Buttons", [](Scene& s) {
        s.CreateObject("Loud").AddComponent<Button>().onClick = [] {};
        Button& quiet = s.CreateObject("Quiet").AddComponent<Button>();
        quiet.onClick = [] {};
        // Clearing the cue name is how a button is made silent. The other button keeps its
        // default, which the log shows as "button".
        quiet.pressCue.clear();
    });
    runtime.LoadSceneNow(0);
    // The silent button goes first, while the log is still empty, so any entry at that point would
    // have to be its own.
    runtime.ActiveScene()->Find("Quiet")->GetComponent<Button>()->Click();
    EXPECT_TRUE(Audio().Records().empty());
    runtime.ActiveScene()->Find("Loud")->GetComponent<Button>()->Click();
    ASSERT_EQ(Audio().Records().size(), 1u);
    EXPECT_EQ(Audio().Records()[0].name, "button");
    // A press belongs to the interface and has no place in the scene, so it is not positioned.
    EXPECT_FALSE(Audio().Records()[0].positioned);
}

TEST(AudioCues, SoundAndMusicAreOnUntilTheSettingsSayZero) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tiltyard-audio-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
    // A file left by an earlier run could already hold a zero, and the first checks need both keys
    // to be absent.
    std::filesystem::remove(path);
    GameSettings().Open(std::make_unique<FileSettingsBackend>(path.string()));
    // With nothing stored, both count as on.
    EXPECT_TRUE(AudioCues::SoundOn());
    EXPECT_TRUE(AudioCues::MusicOn());
    GameSettings().SetInt("Sound", 0);
    EXPECT_FALSE(AudioCues::SoundOn());
    EXPECT_TRUE(AudioCues::MusicOn());
    GameSettings().SetInt("Music", 0);
    // Swapping the two values shows that each switch reads its own key and that a later write
    // replaces the earlier one.
    GameSettings().SetInt("Sound", 1);
    EXPECT_TRUE(AudioCues::SoundOn());
    EXPECT_FALSE(AudioCues::MusicOn());
    // The settings are global, so they are detached before the file goes. Otherwise later tests
    // would remain bound to this path.
    GameSettings().Close();
    std::filesystem::remove(path);
}
