#include "app/RunSetup.h"

#include <charconv>
#include <cmath>

#include "content/ArenaTuningFile.h"
#include "content/GameContent.h"
#include "core/Random.h"
#include "engine/Files.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"

namespace tiltyard::app {

bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error) {
    if (!options.dataDir.empty()) {
        if (!EnsureDirectory(options.dataDir)) {
            error = "cannot use the data folder '" + options.dataDir + "'";
            return false;
        }
        AppPaths::UseDataDir(options.dataDir);
    }
    content::InstallGame(runtime);
    content::ClearArenaTuning();
    if (!options.tuningFile.empty() && !content::UseArenaTuningFile(options.tuningFile, error)) return false;
    setup.sceneIndex = content::kStartScene;
    if (!options.replayFile.empty() && !LoadReplay(options.replayFile, runtime, setup, error)) return false;
    if (!options.scene.empty()) {
        int index = -1;
        auto [ptr, ec] = std::from_chars(options.scene.data(), options.scene.data() + options.scene.size(), index);
        const bool numeric = ec == std::errc() && ptr == options.scene.data() + options.scene.size();
        if (!numeric) index = runtime.FindScene(options.scene);
        if (index < 0 || !runtime.HasScene(index)) {
            error = "unknown scene '" + options.scene + "'";
            return false;
        }
        setup.sceneIndex = index;
    }
    if (!options.inputFile.empty()) {
        auto text = ReadTextFile(options.inputFile);
        if (!text) {
            error = "cannot read the input script '" + options.inputFile + "'";
            return false;
        }
        if (!ParseInputScript(*text, setup.inputEvents, error)) return false;
    }
    Random::Seed(options.seed);
    GameSettings().OpenDefault();
    content::StartServices();
    if (setup.replay) StartReplay(*setup.replay, runtime);
    return true;
}

long FramesAsked(const Options& options, long otherwise) {
    if (options.seconds) return static_cast<long>(std::ceil(*options.seconds / kHeadlessFrameDelta - 1e-6));
    if (options.frames) return *options.frames;
    return otherwise;
}

}  // namespace tiltyard::app
